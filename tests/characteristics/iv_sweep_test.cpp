// The I-V sweep on the fake diode: voltage lists of the start codes, the two branches, stop after
// Voc, convergence failures, the point limit, pauses, the stored curve, its parameters and the
// extraction of a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "characteristics/iv_panel.h"
#include "characteristics/iv_parameters.h"
#include "characteristics/bias_steps.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/last_tries.h"
#include "graphs/eb_panel.h"
#include "iv_expect.h"
#include "model/calculation_parameters.h"
#include "model/diagnostics.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ivpanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/run_hooks.h"
#include "results/header.h"
#include "solver/coupled_iteration.h"
#include "solver/outer_iteration.h"
#include "solver/solved_state.h"
#include "solver/solver_counters.h"
#include "sweep_fixture.h"
#include "tests/support/rescues_since.h"
#include "ui/files.h"

using sweeptest::ExpectVoltages;
using sweeptest::FailingStep;
using sweeptest::Joined;
using sweeptest::WalkedAnew;

namespace {

class IVSweep : public sweeptest::SweepTest {
protected:
    void StopAfterVoc(int on) { ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC, on); }
    // A diode whose current changes sign between 0.1 and 0.2 V.
    void EarlyVoc() {
        fake.J0 = 1.0;
        fake.n = 1.0;
        fake.JL = 100.0;
    }
    // The real solver on the fixture's p-n cell in the dark: from equilibrium to 0.3 V, then the
    // requested sweep of 0.30, 0.32 and 0.34 V.
    int SweepThrough032() {
        equilibrium(cv());
        volgende_iv_punt(&cv(), 0.0, 0.3, 4);
        Request(0.3, 0.34, 3);
        return calciv(&cv(), actie, START_AT_FIRST_VOLTAGE);
    }
};

TEST_F(IVSweep, ShortCircuitStartRunsUpThenDownFromZero) {
    Request(-0.2, 0.3, 6);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    // Up from 0 V: 0.1, 0.2, 0.3; back at the short circuit the 0 V point needs no solve; then down.
    ExpectVoltages({0.1, 0.2, 0.3, -0.1, -0.2}, SolvedVoltages());
    EXPECT_EQ(6, actie[REQUEST_IV].ndone);
    EXPECT_EQ(0, IVConvergenceFailure);
    ExpectVoltages({-0.2, -0.1, 0.0, 0.1, 0.2, 0.3}, Record().iv_as);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(fake.J0 * (std::exp(Record().iv_as[i] / (1.5 * 0.0259)) - 1) - 30.0, Record().ivcurrent[i], 1e-9);
}

TEST_F(IVSweep, StopAfterVocDropsTheRestOfTheUpwardBranch) {
    EarlyVoc();
    StopAfterVoc(1);
    Request(-0.2, 0.3, 6);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    // 0.3 V dropped; the downward branch begins at point 2.
    ExpectVoltages({0.1, 0.2, -0.1, -0.2}, SolvedVoltages());
    EXPECT_EQ(5, actie[REQUEST_IV].ndone);
    EXPECT_EQ(5, Record().requests[REQUEST_IV].npoints);
    ExpectVoltages({-0.2, -0.1, 0.0, 0.1, 0.2}, Record().iv_as);
}

TEST_F(IVSweep, FailureOnTheUpwardBranchStillComputesTheDownwardBranch) {
    fake.FailAtVoltage(0.3);
    Request(-0.2, 0.3, 6);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    // Up from 0 V until 0.3 V fails, also in halves, and once more on a walk from 0 V under each
    // scheme of the other family; back at the short circuit for the 0 V point, then down.
    ExpectVoltages(Joined({{0.1, 0.2}, FailingStep(0.2, 0.3), WalkedAnew(0.0, 0.3, 0.1), {-0.1, -0.2}}),
                   SolvedVoltages());
    EXPECT_EQ(5, actie[REQUEST_IV].ndone);
    EXPECT_EQ(1, IVConvergenceFailure);
    EXPECT_NEAR(0.3, IVFailureVoltage, 1e-12);
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(
        "While calculating I(V) ...: Convergence failure at V = 0.300000 Volt.\nI(V) calculation cut at V = "
        "0.200000 Volt.\nThe I(V) calculation goes on with the other branch, from V = 0.000000 Volt.",
        Popups()[0]);
    // The planned points stay planned; the one not computed is the last, after the sort.
    EXPECT_EQ(6, Record().requests[REQUEST_IV].npoints);
    ExpectVoltages({-0.2, -0.1, 0.0, 0.1, 0.2, 0.0}, Record().iv_as);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(fake.J0 * (std::exp(Record().iv_as[i] / (1.5 * 0.0259)) - 1) - 30.0, Record().ivcurrent[i], 1e-9);
    EXPECT_EQ(1, Record().ivparameters.Jscvalid);
    EXPECT_NEAR(30.0, Record().ivparameters.Jsc, 1e-6);  // the 0 V point itself
}

TEST_F(IVSweep, FailuresOnBothBranchesAreEachReportedInTheDisplayedSign) {
    zonnecel.signV = -1;  // the voltage applied to the right contact
    fake.FailAtVoltage(0.3);
    fake.FailAtVoltage(-0.2);
    Request(-0.2, 0.3, 6);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    ExpectVoltages(Joined({{0.1, 0.2},
                           FailingStep(0.2, 0.3),
                           WalkedAnew(0.0, 0.3, 0.1),
                           {-0.1},
                           FailingStep(-0.1, -0.2),
                           WalkedAnew(0.0, -0.2, 0.1)}),
                   SolvedVoltages());
    EXPECT_EQ(4, actie[REQUEST_IV].ndone);
    EXPECT_EQ(1, IVConvergenceFailure);
    EXPECT_NEAR(-0.2, IVFailureVoltage, 1e-12);  // where the sweep stopped, in the solver's sign
    ASSERT_EQ(2u, Popups().size());
    EXPECT_EQ(
        "While calculating I(V) ...: Convergence failure at V = -0.300000 Volt.\nI(V) calculation cut at V = "
        "-0.200000 Volt.\nThe I(V) calculation goes on with the other branch, from V = 0.000000 Volt.",
        Popups()[0]);
    EXPECT_EQ(
        "While calculating I(V) ...: Convergence failure at V = 0.200000 Volt.\nI(V) calculation cut at V = "
        "0.100000 Volt.",
        Popups()[1]);
    // The file's voltages: the computed points -0.1 ... 0.2 V with the displayed sign.
    ExpectVoltages({0.1, 0.0, -0.1, -0.2, 0.0, 0.0}, Record().iv_as);
}

TEST_F(IVSweep, WorkingPointStartAndFailureAtTheRestart) {
    WorkingPointAt(0.45);
    fake.FailAtVoltage(0.4, fakesolver::FakeDiodeSolver::RESULT_MINUS_ONE);
    Request(0.1, 0.9, 9);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_WORKING_POINT));
    ExpectVoltages(Joined({{0.5, 0.6, 0.7, 0.8, 0.9}, FailingStep(0.45, 0.4), WalkedAnew(0.45, 0.4, 0.1)}),
                   SolvedVoltages());
    ASSERT_EQ(1u, Popups().size());
    // The downward branch starts at the working point: that is where it was cut.
    EXPECT_EQ(
        "While calculating I(V) ...: Convergence failure at V = 0.400000 Volt.\nI(V) calculation cut at V = "
        "0.450000 Volt.",
        Popups()[0]);
    EXPECT_EQ(5, actie[REQUEST_IV].ndone);
    ExpectVoltages({0.5, 0.6, 0.7, 0.8, 0.9, 0, 0, 0, 0}, Record().iv_as);
}

TEST_F(IVSweep, FailingFirstPointStillComputesTheOtherBranch) {
    fake.FailAtVoltage(0.1);
    Request(-0.2, 0.3, 6);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    // The step before the loop fails at 0.1 V; the whole upward branch is given up.
    ExpectVoltages(Joined({FailingStep(0.0, 0.1), WalkedAnew(0.0, 0.1, 0.1), {-0.1, -0.2}}), SolvedVoltages());
    EXPECT_EQ(3, actie[REQUEST_IV].ndone);
    EXPECT_EQ(1, IVConvergenceFailure);
    ASSERT_EQ(1u, Popups().size());
    EXPECT_NE(std::string::npos, Popups()[0].find("at V = 0.100000 Volt.\nI(V) calculation cut at V = 0.000000"));
    ExpectVoltages({-0.2, -0.1, 0.0, 0.0, 0.0, 0.0}, Record().iv_as);
    EXPECT_EQ(6, Record().requests[REQUEST_IV].npoints);
}

TEST_F(IVSweep, FailingFirstPointOfOneBranchEndsTheSweep) {
    fake.FailAtVoltage(0.2);
    LiveAt(0.1);
    Request(0.1, 0.4, 4);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    ExpectVoltages(FailingStep(0.1, 0.2), SolvedVoltages());
    EXPECT_EQ(1, actie[REQUEST_IV].ndone);
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(
        "While calculating I(V) ...: Convergence failure at V = 0.200000 Volt.\nI(V) calculation cut at V = "
        "0.100000 Volt.",
        Popups()[0]);
}

TEST_F(IVSweep, StopAfterVocOnTheBranchThatFollowsACut) {
    // The current changes sign between 0.1 and 0.2 V; the upward branch fails at once at 0.3 V of
    // a working-point start at 0.25 V, and the downward branch ends after the change of sign.
    EarlyVoc();
    StopAfterVoc(1);
    WorkingPointAt(0.25);
    fake.FailAtVoltage(0.3);
    Request(-0.1, 0.4, 6);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_WORKING_POINT));
    ExpectVoltages(Joined({FailingStep(0.25, 0.3), WalkedAnew(0.25, 0.3, 0.1), {0.2, 0.1}}), SolvedVoltages());
    EXPECT_EQ(2, actie[REQUEST_IV].ndone);
    ExpectVoltages({0.1, 0.2, 0.0, 0.0}, Record().iv_as);
    EXPECT_EQ(4, Record().requests[REQUEST_IV].npoints);
}

TEST_F(IVSweep, MorePointsThanTheLimitAreRefusedBeforeAnything) {
    IVConvergenceFailure = 1;
    Request(0.0, 1.0, MAX_NUM_CALCULATION_STEPS + 1);
    actie[REQUEST_IV].ndone = 7;
    EXPECT_EQ(0, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(
        "I-V sweep not calculated: There are more than MAX_NUM_CALCULATION_STEPS = 2001 I(V) points to "
        "calculate",
        Popups()[0]);
    EXPECT_EQ(1, IVConvergenceFailure);
    EXPECT_EQ(7, actie[REQUEST_IV].ndone);
    EXPECT_TRUE(fake.log.empty());
    EXPECT_TRUE(Record().iv_as.empty());
}

TEST_F(IVSweep, NoPointsAreRefused) {
    for (int n : {0, -3}) {
        ui::Headless()->clearTranscript();
        Request(0.0, 1.0, n);
        EXPECT_EQ(0, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
        ASSERT_EQ(1u, Popups().size());
        EXPECT_NE(std::string::npos, Popups()[0].find(std::to_string(n))) << Popups()[0];
    }
    EXPECT_TRUE(Record().iv_as.empty());
}

TEST_F(IVSweep, OnePointIsTheStartVoltage) {
    LiveAt(0.3);
    Request(0.3, 0.8, 1);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    EXPECT_TRUE(SolvedVoltages().empty());
    ASSERT_EQ(1, actie[REQUEST_IV].ndone);
    ExpectVoltages({0.3}, Record().iv_as);
}

TEST_F(IVSweep, DownwardSweepKeepsItsOrder) {
    LiveAt(0.8);
    Request(0.8, 0.1, 8);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    ExpectVoltages({0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1}, SolvedVoltages());
    ExpectVoltages({0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1}, Record().iv_as);
}

TEST_F(IVSweep, PauseAnsweredStopEndsWithoutACurve) {
    pausestatus = 1;
    ui::HeadlessBackend::UserAction proceed;
    proceed.panel = ebpanelhandle;
    proceed.control = 33;  // continue
    for (int i = 0; i < 4; ++i) ui::Headless()->pushUserAction(proceed);
    Request(-0.2, 0.3, 6);
    EXPECT_EQ(0, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    EXPECT_EQ(4, actie[REQUEST_IV].ndone);
    EXPECT_TRUE(Record().iv_as.empty());
    EXPECT_EQ(0, Record().ivparameters.Vocvalid);
}

TEST_F(IVSweep, DiodeSweepGivesItsParametersAndAListEntry) {
    Request(-0.1, 0.8, 37);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    ASSERT_EQ(37, actie[REQUEST_IV].ndone);
    for (int i = 0; i < 37; ++i) EXPECT_NEAR(-0.1 + 0.025 * i, Record().iv_as[i], 1e-12);
    const IVParameterSet& p = Record().ivparameters;
    ivexpect::ExpectParameters({30.00, 0.7579, 0.6468, 28.30, 80.51, 18.30}, p);
    int items = 0;
    ui::GetNumListItems(ivpanelhandle, IVPANEL_SIMULATED_CURVES, items);
    ASSERT_EQ(1, items);
    std::string label;
    ui::GetLabelFromIndex(ivpanelhandle, IVPANEL_SIMULATED_CURVES, 0, label);
    EXPECT_EQ("Singleshot 1", label);
    double shown = 0.0;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_VOC, shown);
    EXPECT_EQ(p.Voc, shown);
    EXPECT_GT(Record().ivplothandle, 0);
    EXPECT_EQ(1u, ui::GetGraphPlots(ivpanelhandle, IVPANEL_GRAPH).size());
}

TEST_F(IVSweep, DiodeSweepStoppedAfterVoc) {
    StopAfterVoc(1);
    Request(-0.1, 0.8, 37);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    ASSERT_EQ(36, actie[REQUEST_IV].ndone);
    EXPECT_NEAR(0.775, Record().iv_as[35], 1e-12);
    ivexpect::ExpectParameters({30.00, 0.7579, 0.6468, 28.30, 80.51, 18.30}, Record().ivparameters);
}

TEST_F(IVSweep, SeriesResistanceAndShuntShiftTheCurve) {
    wp.seriesresistance = 1;
    wp.Rs = 1e-4;
    wp.shuntconductance = 1;
    wp.Gsh = 10.0;
    Request(-0.1, 0.8, 37);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    ivexpect::ExpectParameters({29.97, 0.7574, 0.6203, 27.60, 75.43, 17.12}, Record().ivparameters);
    for (int i = 1; i < 37; ++i) EXPECT_LT(Record().iv_as[i - 1], Record().iv_as[i]);  // sorted by terminal V
}

// A lit sweep that stays far below its open circuit: with a shunt of 6 mA/cm2 per volt the line
// through its last two points reaches zero current near 5 V, beyond the band gaps of the cell's two
// 1.12 eV layers summed, so the open-circuit voltage (and the fill factor) is left undetermined; the short-circuit current stays.
// The same cell swept past its open circuit keeps a Voc below the diode's own.
TEST_F(IVSweep, ExtrapolatedVocBeyondTheCellsGapsIsNotReported) {
    wp.shuntconductance = 1;
    wp.Gsh = 60.0;
    EXPECT_NEAR(2 * 1.12, OpenCircuitVoltageBound(cv()), 1e-12);  // the two 1.12 eV layers of the fixture's cell
    Request(-0.5, 0.1, 25);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    ASSERT_EQ(25, actie[REQUEST_IV].ndone);
    const IVParameterSet& p = Record().ivparameters;
    EXPECT_EQ(1, p.Vocextrapolated);
    EXPECT_EQ(0, p.Vocvalid);
    EXPECT_EQ(0.0, p.Voc);
    EXPECT_EQ(0, p.FFvalid);
    EXPECT_EQ(1, p.Jscvalid);
    EXPECT_NEAR(30.0, p.Jsc, 1e-6);

    Request(-0.1, 0.8, 37);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    EXPECT_EQ(0, Record().ivparameters.Vocextrapolated);
    EXPECT_EQ(1, Record().ivparameters.Vocvalid);
    EXPECT_GT(Record().ivparameters.Voc, 0.7);
    EXPECT_LT(Record().ivparameters.Voc, 1.5 * 0.0259 * std::log(30.0 / 1e-7 + 1.0));  // the shunt lowers it
}

TEST_F(IVSweep, DisplayedSignsGoIntoTheRecordAndTheParametersStay) {
    zonnecel.signV = -1;
    zonnecel.signJ = -1;
    Request(-0.1, 0.8, 37);
    ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    EXPECT_NEAR(0.1, Record().iv_as[0], 1e-12);
    EXPECT_NEAR(30.0, Record().ivcurrent[4], 1e-6);
    EXPECT_NEAR(0.7579, Record().ivparameters.Voc, 0.00005);
}

TEST_F(IVSweep, RecordHoldsComponentsInTheirUnits) {
    fake.bulkRate[0] = 1e27;
    fake.contactCurrentsGiven = true;
    Request(0.0, 0.2, 3);
    LiveAt(0.0);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(160.2, Record().ivbulk[i], 160.2 * 1e-9);    // q R d in A/m2
        EXPECT_NEAR(16.02, Record().TotalRec[i], 16.02 * 1e-9);  // mA/cm2
    }
    EXPECT_GT(Record().ivbulkplothandle, 0);
}

TEST_F(IVSweep, ModeWarningWhenJscWasNotDetermined) {
    wp.dark = 1;
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_CURRENT_MODE, 1);
    Request(0.0, 0.2, 3);
    LiveAt(0.0);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    EXPECT_EQ(0, Record().ivplothandle);  // nothing drawn
    int visible = 0;
    ui::GetCtrlAttributeInt(ivpanelhandle, IVPANEL_MODE_WARNING, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
    std::string note;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_LAST_CURVE, note);
    EXPECT_EQ("last curve, dark", note);
}

TEST_F(IVSweep, StatusLinesNameThePointInDisplayedVolts) {
    zonnecel.signV = -1;
    LiveAt(0.1);
    Request(0.1, 0.3, 3);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    std::string eb, ac;
    ui::GetCtrlVal(ebpanelhandle, 9, eb);
    ui::GetCtrlVal(acpanelhandle, 25, ac);
    EXPECT_EQ(" iv from -0.100 to -0.300 Volt: V =  -0.300 Volt", eb);
    EXPECT_EQ(eb, ac);
}

TEST_F(IVSweep, SuppressedDisplayStillProducesEveryValue) {
    SuppressDisplayUpdating = 1;
    fake.contactCurrentsGiven = true;
    fake.leftJp = 2.0;
    cv().calcParas->dopingTypeLeft[0] = -1;
    LiveAt(0.0);
    Request(0.0, 0.2, 3);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    SuppressDisplayUpdating = 0;
    std::string eb, label;
    ui::GetCtrlVal(ebpanelhandle, 9, eb);
    EXPECT_EQ("", eb);
    EXPECT_EQ(3, actie[REQUEST_IV].ndone);
    EXPECT_EQ(-2.0, Record().ivleftcontact[2]);
    ui::GetCtrlAttributeString(ivpanelhandle, IVPANEL_SHOW_LEFT_CONTACT, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ("At left contact (minority carrier = p)", label);
    EXPECT_TRUE(ui::GetGraphPlots(ebpanelhandle, 10).empty());  // no current graph drawn
}

// ---------------------------------------------------------------------------------------------
// Extraction of one point
// ---------------------------------------------------------------------------------------------

class IVPointExtraction : public sweeptest::SweepTest {
protected:
    IVPointValues At(double V) {
        cv().Va = V;
        update_eb_panel(&cv(), 0);
        return ExtractIVPoint(cv(), V, CurrentFactors(cv().calcParas->numberoflayers));
    }
};

TEST_F(IVPointExtraction, SeriesResistanceShiftsTheTerminalVoltage) {
    fake.J0 = 0.0;  // 30 mA/cm2 at every voltage
    fake.JL = -30.0;
    wp.seriesresistance = 1;
    wp.Rs = 1e-4;
    EXPECT_NEAR(0.5 + 0.03, At(0.5).terminalVoltage, 1e-12);
}

TEST_F(IVPointExtraction, ShuntAddsItsCurrentAtTheInternalVoltage) {
    fake.J0 = 0.0;
    fake.JL = 0.0;
    wp.shuntconductance = 1;
    wp.Gsh = 10.0;
    EXPECT_NEAR(0.5, At(0.5).current, 1e-12);
}

TEST_F(IVPointExtraction, BulkRateIntegratesOverItsLayer) {
    fake.bulkRate[1] = 1e27;
    fake.SRHRate[1] = 4e26;
    const IVPointValues p = At(0.2);
    EXPECT_NEAR(160.2, p.bulkRec, 160.2 * 1e-9);
    EXPECT_NEAR(64.08, p.SRH, 64.08 * 1e-9);
    EXPECT_EQ(0.0, p.radiative);
}

TEST_F(IVPointExtraction, InterfaceRateIsAnAreaRate) {
    fake.interfaceRate[0] = 1e21;
    EXPECT_NEAR(1.602e-19 * 1e21, At(0.2).interfaceRec, 1e-9);
}

struct MinorityCase {
    const char* name;
    int leftCode, rightCode;
    double expectedLeft, expectedRight;
    const char* leftLabel;
    const char* rightLabel;
};

class MinorityCurrents : public IVPointExtraction, public ::testing::WithParamInterface<MinorityCase> {};

TEST_P(MinorityCurrents, FollowTheContactLayersTypes) {
    const MinorityCase c = GetParam();
    fake.contactCurrentsGiven = true;
    fake.leftJn = 1.0;
    fake.leftJp = 2.0;
    fake.rightJn = 3.0;
    fake.rightJp = 4.0;
    cv().calcParas->dopingTypeLeft[0] = c.leftCode;
    cv().calcParas->dopingTypeRight[1] = c.rightCode;
    Request(0.0, 0.1, 2);
    LiveAt(0.0);
    ASSERT_EQ(1, calciv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    EXPECT_EQ(c.expectedLeft, Record().ivleftcontact[0]);
    EXPECT_EQ(c.expectedRight, Record().ivrightcontact[0]);
    std::string left, right;
    ui::GetCtrlAttributeString(ivpanelhandle, IVPANEL_SHOW_LEFT_CONTACT, ui::ATTR_LABEL_TEXT, left);
    ui::GetCtrlAttributeString(ivpanelhandle, IVPANEL_SHOW_RIGHT_CONTACT, ui::ATTR_LABEL_TEXT, right);
    EXPECT_EQ(c.leftLabel, left);
    EXPECT_EQ(c.rightLabel, right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinorityCurrents,
    ::testing::Values(MinorityCase{"NTypeLeftPTypeRight", -1, 1, -2.0, -3.0, "At left contact (minority carrier = p)",
                                   "At right contact (minority carrier = n)"},
                      MinorityCase{"PTypeLeftNTypeRight", 1, -1, 1.0, 4.0, "At left contact (minority carrier = n)",
                                   "At right contact (minority carrier = p)"},
                      MinorityCase{"NeitherLeft", 0, 1, 1.0, -3.0, "At left contact (minority carrier = n)",
                                   "At right contact (minority carrier = n)"},
                      MinorityCase{"NeitherRight", -1, 0, -2.0, 4.0, "At left contact (minority carrier = p)",
                                   "At right contact (minority carrier = p)"}),
    [](const ::testing::TestParamInfo<MinorityCase>& info) { return std::string(info.param.name); });

// The redraw of a solved state runs the trap-occupation loop before it recomputes the terms: it
// counts its passes under optical capture by defect levels, and none otherwise.
TEST_F(IVPointExtraction, RedrawRunsTheTrapLoop) {
    installed.reset();      // the state's own terms, not the fake's
    cv().gp = cv().gpBias;  // a solved state's generation in use
    IPV_Mode = 1;
    Generation_Mode = 0;
    cv().iter_Ft = -5;
    update_eb_panel(&cv(), -2);
    EXPECT_EQ(1, cv().iter_Ft);  // without a level one pass settles it
    IPV_Mode = 0;
    update_eb_panel(&cv(), -2);
    EXPECT_EQ(0, cv().iter_Ft);
}

TEST_F(IVPointExtraction, RedrawStampsTheDate) {
    ui::SetFixedClock(ui::DateTime{2018, 6, 5, 9, 7, 2});
    update_eb_panel(&cv(), 0);
    ui::SetFixedClock(ui::DateTime{});
    EXPECT_EQ("5-6-2018 at 9:7:2", LastWorkPointSimulationDate);
    std::string line;
    ui::GetTextBoxLine(ebpanelhandle, 8, 2, line);
    EXPECT_EQ("simulation done on: 5-6-2018 at 9:7:2", line);
}

// A point whose current disagrees with the balance of its own terms is a failure, not a result:
// reported with the convergence message, which then says why the state was refused (its current and
// the balance, one percent apart), not stored, and the sweep of one branch ends there. The real
// solver on the fixture's p-n cell in the dark; the redraw puts the state's current at 0.32 V one
// percent off, as a state on a wrong branch would carry it.
TEST_F(IVSweep, PointInconsistentWithItsBalanceIsRefused) {
    installed.reset();
    equilibrium(cv());
    ASSERT_GE(cv().iter_all, 0);
    volgende_iv_punt(&cv(), 0.0, 0.3, 4);
    ASSERT_EQ(0, CONVERGENTIEFALING);
    const auto savedRedraw = runHooks.redraw;
    runHooks.redraw = [](CalculationVariables* state, int) {
        RefreshSolvedStateTerms(state);
        ExtractSolvedStateCurrents(state, -2);
        if (std::fabs(state->Va - 0.32) < 1e-9) state->J_median *= 1.01;
    };
    Request(0.3, 0.34, 3);
    const int result = calciv(&cv(), actie, START_AT_FIRST_VOLTAGE);
    runHooks.redraw = savedRedraw;
    ASSERT_EQ(1, result);
    EXPECT_EQ(1, actie[REQUEST_IV].ndone);
    EXPECT_EQ(1, IVConvergenceFailure);
    EXPECT_NEAR(0.32, IVFailureVoltage, 1e-12);
    ASSERT_EQ(1u, Popups().size());
    const std::string message = Popups()[0];
    const std::string cut =
        "While calculating I(V) ...: Convergence failure at V = 0.320000 Volt.\nI(V) calculation cut at V = "
        "0.300000 Volt.\nThe last state found, at V = 0.320000 Volt, was refused: its current, ";
    ASSERT_EQ(cut, message.substr(0, cut.size())) << message;
    double current = 0.0, balance = 0.0;
    ASSERT_EQ(2, std::sscanf(message.c_str() + cut.size(),
                             "%lf mA/cm2, disagrees with the balance of its own terms, %lf mA/cm2", &current, &balance))
        << message;
    EXPECT_NE(0.0, balance);
    EXPECT_NEAR(1.01, current / balance, 2e-3) << message;  // four digits of each
    EXPECT_NE(std::string::npos, message.find(" mA/cm2, also when solved more finely.")) << message;
    EXPECT_NEAR(0.3, Record().iv_as[0], 1e-12);
    EXPECT_GT(Record().ivcurrent[0], 0.0);
}

// A point whose first solve misses the balance of its own terms is solved once more with finer
// sub-iteration tolerances before it is refused, and stored when that solve agrees with its
// balance. The real solver on the fixture's p-n cell in the dark; the redraw puts the current of the
// first solve at 0.32 V one percent off, as an iteration that stopped on changes too coarse for the
// current leaves it. The stored point is the state's own current: that of the sweep without the
// fault to the precision at which the plain iteration stops (its current moves by some 2e-5 when
// solved more finely).
TEST_F(IVSweep, PointMissingItsBalanceIsSolvedMoreFinelyBeforeItIsRefused) {
    installed.reset();
    const auto sweep = [this] { return SweepThrough032(); };
    ASSERT_EQ(1, sweep());
    ASSERT_EQ(3, actie[REQUEST_IV].ndone);
    const double plain = Record().ivcurrent[1];

    static int redrawsAt032 = 0;
    redrawsAt032 = 0;
    const auto savedRedraw = runHooks.redraw;
    runHooks.redraw = [](CalculationVariables* state, int) {
        RefreshSolvedStateTerms(state);
        ExtractSolvedStateCurrents(state, -2);
        if (std::fabs(state->Va - 0.32) < 1e-9 && redrawsAt032++ == 0) state->J_median *= 1.01;
    };
    const int result = sweep();
    runHooks.redraw = savedRedraw;
    ASSERT_EQ(1, result);
    EXPECT_EQ(2, redrawsAt032);  // the first solve and the finer one
    EXPECT_EQ(0, IVConvergenceFailure);
    ASSERT_EQ(3, actie[REQUEST_IV].ndone);
    EXPECT_TRUE(Popups().empty());
    EXPECT_NEAR(0.32, Record().iv_as[1], 1e-12);
    EXPECT_NEAR(plain, Record().ivcurrent[1], 1e-4 * std::fabs(plain));
}

// A walk that ends on a state its sweep refuses goes on with its retries, as after a failed solve,
// rather than leaving the point to be cut. The real solver on the fixture's p-n cell in the dark;
// the redraw puts the current of every state at 0.32 V one percent off while the chosen scheme
// solves it (a state on a wrong branch), and leaves the states of the other schemes alone. The walk's
// first retry, a scheme of the other family, ends on a state the sweep keeps: every point is stored,
// the one at 0.32 V the current of the sweep without the fault (the schemes solve the same
// equations) within the tolerance at which their iterations stop.
TEST_F(IVSweep, WalkEndingOnARefusedStateGoesOnWithItsRetries) {
    installed.reset();
    const auto sweep = [this] { return SweepThrough032(); };
    ASSERT_EQ(1, sweep());
    ASSERT_EQ(3, actie[REQUEST_IV].ndone);
    const double plain = Record().ivcurrent[1];

    static int chosen = 0, refusedRedraws = 0;
    chosen = cv().calcParas->convParas.couplingscheme;
    refusedRedraws = 0;
    const auto savedRedraw = runHooks.redraw;
    runHooks.redraw = [](CalculationVariables* state, int) {
        RefreshSolvedStateTerms(state);
        ExtractSolvedStateCurrents(state, -2);
        if (std::fabs(state->Va - 0.32) < 1e-9 && state->calcParas->convParas.couplingscheme == chosen) {
            state->J_median *= 1.01;
            ++refusedRedraws;
        }
    };
    const int result = sweep();
    runHooks.redraw = savedRedraw;
    ASSERT_EQ(1, result);
    EXPECT_EQ(2, refusedRedraws);  // the walk's end and its finer solve, both under the chosen scheme
    EXPECT_EQ(chosen, cv().calcParas->convParas.couplingscheme);
    EXPECT_EQ(0, IVConvergenceFailure);
    ASSERT_EQ(3, actie[REQUEST_IV].ndone);
    EXPECT_TRUE(Popups().empty());
    EXPECT_NEAR(0.32, Record().iv_as[1], 1e-12);
    EXPECT_NEAR(plain, Record().ivcurrent[1], 1e-3 * std::fabs(plain));
}

// The walk runs through the last tries in the order of their table: the real solver on the fixture's
// p-n cell in the dark, the redraw putting the current of every state at 0.32 V one percent off (a
// state the sweep refuses, under every scheme and estimate) until the walk has reported retries of
// two stages. Each retry the progress of the calculation tells names a stage of the walk, in the
// table's order; the walk's last retry carries the point, which is stored and counted as that
// stage's rescue.
TEST_F(IVSweep, TheWalkTriesItsLastTriesInTheOrderOfTheirTable) {
    installed.reset();
    static std::vector<std::size_t> told;  // the stages the progress told, by their place in the table
    static bool untold = false;            // a retry that names no stage of the walk
    told.clear();
    untold = false;
    const auto savedRetry = runHooks.pointRetry;
    runHooks.pointRetry = [](const std::string& text) {
        const std::size_t at = text.find(", ");
        const std::string name = at == std::string::npos ? std::string() : text.substr(at + 2);
        for (std::size_t q = 0; q < kLastTryCount; ++q)
            if (kLastTries[q].scope == LastTryScope::Walk && name == kLastTries[q].name) {
                told.push_back(q);
                return;
            }
        untold = true;
    };
    const auto savedRedraw = runHooks.redraw;
    runHooks.redraw = [](CalculationVariables* state, int) {
        RefreshSolvedStateTerms(state);
        ExtractSolvedStateCurrents(state, -2);
        const bool twoStages = !told.empty() && told.back() != told.front();
        if (std::fabs(state->Va - 0.32) < 1e-9 && !twoStages) state->J_median *= 1.01;
    };
    const std::array<long, kLastTryCount> before = RescueCounts();
    const int result = SweepThrough032();
    runHooks.redraw = savedRedraw;
    runHooks.pointRetry = savedRetry;
    ASSERT_EQ(1, result);
    EXPECT_FALSE(untold);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(static_cast<std::size_t>(LastTry::OtherFamilyScheme), told.front());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_NE(told.front(), told.back());
    EXPECT_EQ(0, IVConvergenceFailure);
    ASSERT_EQ(3, actie[REQUEST_IV].ndone);
    EXPECT_NEAR(0.32, Record().iv_as[1], 1e-12);
    const std::array<long, kLastTryCount> after = RescueCounts();
    for (std::size_t q = 0; q < kLastTryCount; ++q) {
        if (kLastTries[q].scope == LastTryScope::Walk) {
            EXPECT_EQ(q == told.back() ? 1 : 0, after[q] - before[q]) << q;
        }
    }
}

// A fake whose coupled iteration from a solve's start (scheme 13) fails below `coupledFrom` volts
// while the Gummel iterations before the coupling converge everywhere: the cells whose coupled
// iteration fails at every point of a sweep from a poor estimate and converges from the Gummel
// iterations' state. It notes the scheme of every solve.
class CoupledFailingBelow : public fakesolver::FakeDiodeSolver {
public:
    double coupledFrom = 1e9;
    struct SchemeSolve {
        double V;
        int scheme;
    };
    std::vector<SchemeSolve> schemes;
    // The diode's solve where `converges`, else a failed one.
    int SolveIf(bool converges, CalculationVariables& state) {
        return converges ? FakeDiodeSolver::SteadyStateSolve(state) : FailedSolve(state);
    }
    int SteadyStateSolve(CalculationVariables& state) override {
        const int scheme = state.calcParas->convParas.couplingscheme;
        schemes.push_back({state.Va, scheme});
        return SolveIf(scheme != 13 || state.Va >= coupledFrom - 1e-9, state);
    }
    long Count(int scheme, double from = -1e9) const {
        return std::count_if(schemes.begin(), schemes.end(),
                             [&](const SchemeSolve& s) { return s.scheme == scheme && s.V >= from - 1e-9; });
    }
};

class CoupledFailing : public IVSweep {
protected:
    // The sweep from 0 V in steps of 10 mV through `n` points under `scheme` (the fully coupled one
    // unless told), on `failing`.
    int Sweep(CoupledFailingBelow& failing, int n, int scheme = 13) {
        installed.reset();
        const fakesolver::FakeDiodeSolver::Installed own(failing);
        cv().calcParas->convParas.couplingscheme = scheme;
        Request(0.0, 0.01 * (n - 1), n);
        return calciv(&cv(), actie, START_AT_FIRST_VOLTAGE);
    }
    // Every point stored with the diode's current.
    void ExpectTheDiode(const CoupledFailingBelow& failing, int n) {
        EXPECT_EQ(0, IVConvergenceFailure);
        ASSERT_EQ(n, actie[REQUEST_IV].ndone);
        ASSERT_EQ(static_cast<std::size_t>(n), Record().ivcurrent.size());
        for (int i = 0; i < n; ++i) {
            const double V = Record().iv_as[i];
            EXPECT_NEAR(0.01 * i, V, 1e-12);
            EXPECT_NEAR(failing.J0 * (std::exp(V / (failing.n * 0.0259)) - 1) - failing.JL, Record().ivcurrent[i], 1e-9);
        }
    }
};

// Where the coupled iteration fails at every point and the Gummel iterations before the coupling
// carry each, the sweep's solves start with those once the coupled one has failed, and the coupled
// one comes first again after 4, 8, 16, ... points so carried: 40 walks make at most 1 + log2(40)
// coupled tries that fail (each a wasted solve, ~1250 Newton steps in real cells), not 40.
TEST_F(CoupledFailing, TheSweepStartsWithTheGummelIterationsOnceTheCoupledOneFailed) {
    CoupledFailingBelow failing;
    const std::array<long, kLastTryCount> before = RescueCounts();
    ASSERT_EQ(1, Sweep(failing, 41));
    const std::array<long, kLastTryCount> after = RescueCounts();
    ExpectTheDiode(failing, 41);
    const long coupled = failing.Count(13), gummelFirst = failing.Count(14);
    EXPECT_GE(coupled, 1);
    EXPECT_LE(coupled, 1 + static_cast<long>(std::log2(40.0))) << coupled;
    EXPECT_EQ(40, gummelFirst);  // one a walk: no walk needs a second
    const std::size_t stage = static_cast<std::size_t>(LastTry::GummelBeforeTheCoupling);
    EXPECT_EQ(coupled, after[stage] - before[stage]);  // each coupled try that failed was rescued
}

// Where the coupled iteration converges again (here from 0.2 V on), the sweep goes back to it within
// the points its last interval left (at most kMostGummelFirst), and every later solve is the coupled
// iteration alone.
TEST_F(CoupledFailing, TheSweepGoesBackToTheCoupledIterationWhereItConvergesAgain) {
    CoupledFailingBelow failing;
    failing.coupledFrom = 0.2;
    ASSERT_EQ(1, Sweep(failing, 61));
    ExpectTheDiode(failing, 61);
    const auto back = std::find_if(failing.schemes.begin(), failing.schemes.end(), [](const auto& s) {
        return s.scheme == 13 && s.V >= 0.2 - 1e-9;
    });
    ASSERT_NE(failing.schemes.end(), back);
    EXPECT_LE(back->V, 0.2 + 0.01 * SchemeOfLastWalk::kMostGummelFirst + 1e-9);
    EXPECT_TRUE(std::all_of(back, failing.schemes.end(), [](const auto& s) { return s.scheme == 13; }));
    EXPECT_LE(failing.Count(14, 0.2), SchemeOfLastWalk::kMostGummelFirst);
    EXPECT_LE(failing.Count(13, 0.0) - failing.Count(13, 0.2), 1 + static_cast<long>(std::log2(20.0)));
}

// A fake on which every solve below `ownFrom` volts fails unless each carrier is clamped on its own
// (the coupled iteration whose one step factor a negligible density behind a band step cuts to
// nothing, which every other scheme fails as well), and converges from `ownFrom` on as the diode.
// It notes the voltage of every solve that failed.
class OnlyOwnClampsBelow : public CoupledFailingBelow {
public:
    double ownFrom = 1e9;
    std::vector<double> failed;
    std::vector<double> ownClamped;  // the voltages of the solves with each carrier clamped on its own
    int SteadyStateSolve(CalculationVariables& state) override {
        if (CarriersAreClampedOnTheirOwn()) ownClamped.push_back(state.Va);
        const bool converges = state.Va >= ownFrom - 1e-9 || CarriersAreClampedOnTheirOwn();
        if (!converges) failed.push_back(state.Va);
        return SolveIf(converges, state);
    }
    // The walks (by the point each ends at, 10 mV apart from 0 V) in which a solve failed.
    long WalksWithAFailure() const {
        std::vector<long> walks;
        for (const double V : failed) walks.push_back(static_cast<long>(std::ceil(V / 0.01 - 1e-6)));
        std::sort(walks.begin(), walks.end());
        return std::unique(walks.begin(), walks.end()) - walks.begin();
    }
};

// Where only each carrier clamped on its own carries the solves (the last try of a sub-step halved to
// its smallest), the sweep's next solves start with it: 40 walks fail the usual tries in at most
// 1 + log2(40) of them (the usual order comes first again after 4, 8, 16, 32 solves so carried), not
// in every walk, each of whose sixteen smallest sub-steps failed three tries first.
TEST_F(CoupledFailing, TheSweepStartsWithEachCarrierClampedOnItsOwnOnceOnlyThatCarried) {
    OnlyOwnClampsBelow failing;
    ASSERT_EQ(1, Sweep(failing, 41));
    ExpectTheDiode(failing, 41);
    EXPECT_GE(failing.WalksWithAFailure(), 1);
    EXPECT_LE(failing.WalksWithAFailure(), 1 + static_cast<long>(std::log2(40.0))) << failing.failed.size();
}

// Where the usual tries converge again (from 0.2 V on), the sweep goes back to them within the solves
// the last interval left (at most kMostGummelFirst walks), and no later solve fails.
TEST_F(CoupledFailing, TheSweepGoesBackToTheUsualTriesWhereTheyConvergeAgain) {
    OnlyOwnClampsBelow failing;
    failing.ownFrom = 0.2;
    ASSERT_EQ(1, Sweep(failing, 61));
    ExpectTheDiode(failing, 61);
    ASSERT_FALSE(failing.ownClamped.empty());
    const double lastOwn = *std::max_element(failing.ownClamped.begin(), failing.ownClamped.end());
    EXPECT_LE(lastOwn, 0.2 + 0.01 * SchemeOfLastWalk::kMostGummelFirst + 1e-9);
    EXPECT_TRUE(std::all_of(failing.failed.begin(), failing.failed.end(), [](double V) { return V < 0.2 - 1e-9; }));
    EXPECT_LE(failing.WalksWithAFailure(), 1 + static_cast<long>(std::log2(20.0)));
}

// A fake as OnlyOwnClampsBelow whose solves do work: each carrier clamped on its own converges in 10
// Newton steps, every other try fails after 1000.
class CheapOwnClampsBelow : public OnlyOwnClampsBelow {
public:
    int SteadyStateSolve(CalculationVariables& state) override {
        solverCounters.newtonSteps += CarriersAreClampedOnTheirOwn() ? 10 : 1000;
        return OnlyOwnClampsBelow::SteadyStateSolve(state);
    }
};

// Where each carrier clamped on its own carries the solves in a hundredth of the work in which the
// usual order fails, the usual order comes first again only once the solves so carried have done as
// much work as its failures: over 40 walks it fails in the first alone, not in 1 + log2(40) of them.
TEST_F(CoupledFailing, TheUsualOrderWaitsUntilACheapStageHasDoneTheWorkItFailedIn) {
    CheapOwnClampsBelow failing;
    ASSERT_EQ(1, Sweep(failing, 41));
    ExpectTheDiode(failing, 41);
    EXPECT_EQ(1, failing.WalksWithAFailure()) << failing.failed.size();
}

// A fake on which, below `switchAt` volts, only each carrier clamped on its own converges (as on
// OnlyOwnClampsBelow), and from there on each carrier clamped on its own fails while the Gummel
// iterations before the coupling converge; the coupled iteration alone fails everywhere.
class OwnClampsThenGummelFirst : public OnlyOwnClampsBelow {
public:
    double switchAt = 0.1;
    int SteadyStateSolve(CalculationVariables& state) override {
        const bool own = CarriersAreClampedOnTheirOwn();
        if (own) ownClamped.push_back(state.Va);
        const bool coupledAlone = state.calcParas->convParas.couplingscheme == 13;
        const bool converges = state.Va < switchAt - 1e-9 ? own : !own && !coupledAlone;
        if (!converges) failed.push_back(state.Va);
        return SolveIf(converges, state);
    }
};

// A stage that the sweep takes first and that fails at two solves in a row is not taken first again:
// past 0.1 V each carrier clamped on its own fails at once where the Gummel iterations before the
// coupling carry every solve, and it is tried there twice (the walk's step and its first half), not at
// each of the 30 solves that follow (its count of solves to be taken first ran down only where it
// converged).
TEST_F(CoupledFailing, AStageTakenFirstThatFailsTwiceInARowIsNotTakenFirstAgain) {
    OwnClampsThenGummelFirst failing;
    ASSERT_EQ(1, Sweep(failing, 41));
    ExpectTheDiode(failing, 41);
    const long ownBelow = std::count_if(failing.ownClamped.begin(), failing.ownClamped.end(),
                                        [&](double V) { return V < failing.switchAt - 1e-9; });
    ASSERT_GE(ownBelow, 1);  // it carried the solves below 0.1 V
    EXPECT_LE(static_cast<long>(failing.ownClamped.size()) - ownBelow, 2);
}

// A fake as CheapOwnClampsBelow on which each carrier clamped on its own fails as well at the whole
// step of the walk to `longStepAt` (a step too long for any try), and carries its halves.
class OwnClampsFailingOneLongStep : public CheapOwnClampsBelow {
public:
    double longStepAt = 0.2;
    int SteadyStateSolve(CalculationVariables& state) override {
        if (std::fabs(state.Va - longStepAt) < 1e-9 && state.Va - lastSolved_ > 0.0075) {
            solverCounters.newtonSteps += 1000;
            if (CarriersAreClampedOnTheirOwn()) ownClamped.push_back(state.Va);
            failed.push_back(state.Va);
            return FailedSolve(state);
        }
        const std::size_t failedBefore = failed.size();
        const int r = CheapOwnClampsBelow::SteadyStateSolve(state);
        if (failed.size() == failedBefore) lastSolved_ = state.Va;
        return r;
    }

private:
    double lastSolved_ = -1.0;
};

// Where the stage the sweep takes first fails once, at a step too long for every try, the halves of
// that step take it first again: the usual order, which fails at each of them, is not tried before it
// (three failed tries at each halving down to the sub-step that is a last try, before the stage that
// carries it in a hundredth of their work).
TEST_F(CoupledFailing, AStageTakenFirstThatFailsOnceCarriesTheHalvesOfTheStep) {
    OwnClampsFailingOneLongStep failing;
    ASSERT_EQ(1, Sweep(failing, 41));
    ExpectTheDiode(failing, 41);
    ASSERT_TRUE(std::any_of(failing.ownClamped.begin(), failing.ownClamped.end(),
                            [&](double V) { return std::fabs(V - failing.longStepAt) < 1e-9; }))
        << "the long step is no longer tried with each carrier clamped on its own first";
    const long inTheHalves = std::count_if(failing.failed.begin(), failing.failed.end(), [&](double V) {
        return V > failing.longStepAt - 0.01 + 1e-9 && V < failing.longStepAt - 1e-9;
    });
    EXPECT_EQ(0, inTheHalves) << failing.failed.size();
}

// A fake whose coupled iteration converges only at every sixth point (10 mV apart from 0 V) and fails
// between them, where the Gummel iterations before the coupling carry the solves.
class CoupledConvergingNowAndThen : public CoupledFailingBelow {
public:
    long coupledFailed = 0;
    int SteadyStateSolve(CalculationVariables& state) override {
        const long point = std::lround(state.Va / 0.01);
        const bool sixth = std::fabs(state.Va - 0.01 * point) < 1e-9 && point % 6 == 0;
        const bool converges =
            state.calcParas->convParas.couplingscheme != 13 || CarriersAreClampedOnTheirOwn() || sixth;
        if (!converges) {
            ++coupledFailed;
            schemes.push_back({state.Va, 13});
        }
        return SolveIf(converges, state);
    }
};

// Where the coupled iteration converges only now and then, each of those points does not bring the
// interval after which it comes first again back to its least: over 60 walks it fails at most
// 1 + log2(60) times (4, 8, 16, 32 solves carried in between), not once every six points.
TEST_F(CoupledFailing, ACoupledIterationConvergingNowAndThenKeepsTheInterval) {
    CoupledConvergingNowAndThen failing;
    ASSERT_EQ(1, Sweep(failing, 61));
    ExpectTheDiode(failing, 61);
    EXPECT_GE(failing.coupledFailed, 1);
    EXPECT_LE(failing.coupledFailed, 1 + static_cast<long>(std::log2(60.0))) << failing.coupledFailed;
}

// A fake on which a solve converges only from a state whose potential inside the cell and hole
// level are those of the last state it solved (the estimate that moves the electron level alone,
// variant 1): the estimates that move the holes or the potential (the chosen variant 0, and 20) fail
// under every scheme. It notes the voltage of every solve that failed.
class OnlyElectronShiftConverges : public CoupledFailingBelow {
public:
    std::vector<double> failed;
    std::vector<double> psi, EFp;  // of the last state solved
    int SteadyStateSolve(CalculationVariables& state) override {
        if (Moved(state)) {
            failed.push_back(state.Va);
            return FailedSolve(state);
        }
        return SolveAndKeep(state);
    }

protected:
    // Whether the potential inside the cell or the hole level differs from the last state solved.
    bool Moved(const CalculationVariables& state) const {
        const int N = state.mesh.N;
        if (static_cast<int>(psi.size()) != N) return false;
        for (int i = 1; i < N - 1; ++i)
            if (std::fabs(state.psi[i] - psi[i]) > 1e-9 || std::fabs(state.EFp[i] - EFp[i]) > 1e-9) return true;
        return false;
    }
    // The diode's solve, its state kept as the last one solved.
    int SolveAndKeep(CalculationVariables& state) {
        const int r = FakeDiodeSolver::SteadyStateSolve(state);
        psi.assign(state.psi.begin(), state.psi.begin() + state.mesh.N);
        EFp.assign(state.EFp.begin(), state.EFp.begin() + state.mesh.N);
        return r;
    }
};

// Where only another starting estimate carries a walk, the sweep's next walks start from it: of 40
// walks only the first fails its tries (each walk failed every scheme with its halvings from the
// chosen estimate before).
TEST_F(CoupledFailing, TheSweepStartsFromTheEstimateThatCarriedItsLastWalk) {
    const int chosen = versieschatting;
    versieschatting = 0;
    OnlyElectronShiftConverges failing;
    const int result = Sweep(failing, 41);
    versieschatting = chosen;
    ASSERT_EQ(1, result);
    ExpectTheDiode(failing, 41);
    std::vector<long> walks;
    for (const double V : failing.failed) walks.push_back(static_cast<long>(std::ceil(V / 0.01 - 1e-6)));
    std::sort(walks.begin(), walks.end());
    walks.erase(std::unique(walks.begin(), walks.end()), walks.end());
    EXPECT_EQ(1u, walks.size()) << failing.failed.size();
}

// A fake on which, from `coupledFrom` on, only the fully coupled scheme converges, and from
// `electronsFrom` on only from the estimate that moves the electron level alone, as above.
class CoupledThenOnlyElectronShift : public OnlyElectronShiftConverges {
public:
    double coupledFrom = 0.1, electronsFrom = 0.2;
    int SteadyStateSolve(CalculationVariables& state) override {
        if (state.Va >= coupledFrom - 1e-9 && state.calcParas->convParas.couplingscheme != 13) {
            failed.push_back(state.Va);
            return FailedSolve(state);
        }
        if (state.Va >= electronsFrom - 1e-9) return OnlyElectronShiftConverges::SteadyStateSolve(state);
        return SolveAndKeep(state);
    }
};

// Under the Gummel scheme, the fully coupled one (of the other family) carries the sweep from 0.1 V
// on, and from 0.2 V on only from the estimate that moves the electron level alone. The walk to
// 0.2 V starts under the coupled scheme that carried the walk before it; where the other estimates
// were tried under the chosen scheme only, no try had both, and the sweep was cut there.
TEST_F(CoupledFailing, OtherEstimatesAreTriedUnderTheSchemeThatCarriedTheLastWalk) {
    const int chosen = versieschatting;
    versieschatting = 0;
    CoupledThenOnlyElectronShift failing;
    const testsupport::RescuesSince rescues;
    const int result = Sweep(failing, 31, 11);
    versieschatting = chosen;
    ASSERT_EQ(1, result);
    ExpectTheDiode(failing, 31);
    EXPECT_EQ(1, rescues(LastTry::BranchSchemeOtherEstimate));
    EXPECT_EQ(1, rescues(LastTry::OtherFamilyScheme));
    // The walks after 0.2 V start under the coupled scheme from the estimate that carried it: none fails.
    ASSERT_FALSE(failing.failed.empty());
    EXPECT_NEAR(0.2, *std::max_element(failing.failed.begin(), failing.failed.end()), 1e-9);
}

// Where the sweep runs under another scheme than the one its branches are to start under (the
// Gummel scheme that a retry of the light took for the short circuit, kept for the rest of the
// calculation, the coupled one chosen), each branch from the short circuit starts under the latter,
// and its walks go on under it while it carries them; a walk that it loses is carried by the sweep's
// own scheme, and the rest of the branch goes on under that. Here the coupled scheme converges above
// 0 V only (and so do the Gummel iterations before the coupling, its fallback).
class GummelAloneBelowZero : public CoupledFailingBelow {
public:
    int SteadyStateSolve(CalculationVariables& state) override {
        const int scheme = state.calcParas->convParas.couplingscheme;
        schemes.push_back({state.Va, scheme});
        return SolveIf(scheme == 11 || state.Va > 1e-9, state);
    }
};

TEST_F(CoupledFailing, BranchesStartUnderTheSchemeTheyAreToldToWhereTheSweepRunsUnderAnother) {
    GummelAloneBelowZero failing;
    installed.reset();
    const fakesolver::FakeDiodeSolver::Installed own(failing);
    cv().calcParas->convParas.couplingscheme = 11;
    Request(-0.2, 0.3, 6);
    {
        const BranchesStartUnder coupled(13);
        ASSERT_EQ(1, calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT));
    }
    EXPECT_EQ(0, IVConvergenceFailure);
    EXPECT_EQ(6, actie[REQUEST_IV].ndone);
    EXPECT_EQ(11, cv().calcParas->convParas.couplingscheme);
    std::vector<int> up;
    std::vector<std::pair<double, int>> down;
    for (const auto& solve : failing.schemes) {
        if (solve.V > 1e-9)
            up.push_back(solve.scheme);
        else
            down.push_back({solve.V, solve.scheme});
    }
    EXPECT_EQ(up, std::vector<int>(up.size(), 13)) << ::testing::PrintToString(up);
    EXPECT_EQ(3u, up.size());
    // Down: the first walk starts under the coupled scheme, whose tries fail; the Gummel scheme
    // carries it, and the rest of the branch.
    ASSERT_GE(down.size(), 3u);
    EXPECT_EQ(13, down.front().second);
    EXPECT_NEAR(-0.1, down.front().first, 1e-9);
    const std::vector<std::pair<double, int>> last(down.end() - 2, down.end());
    EXPECT_NEAR(-0.1, last[0].first, 1e-9);
    EXPECT_NEAR(-0.2, last[1].first, 1e-9);
    EXPECT_EQ(11, last[0].second);
    EXPECT_EQ(11, last[1].second);
}

// A fake on which, under the fully coupled scheme, the states past 0.09 V converge only from the
// estimate that moves the electron level alone and those past 0.19 V only from an estimate that moves
// the potential as well; every other scheme fails there. Past 0.29 V only the Gummel scheme
// converges, from any estimate. It notes each solve under the Gummel scheme.
class EstimatesThenGummel : public OnlyElectronShiftConverges {
public:
    std::vector<double> gummel;
    int SteadyStateSolve(CalculationVariables& state) override {
        const int scheme = state.calcParas->convParas.couplingscheme;
        if (scheme == 11) gummel.push_back(state.Va);
        if (state.Va > 0.29 + 1e-9) return scheme == 11 ? SolveAndKeep(state) : FailedSolve(state);
        if (state.Va < 0.09 + 1e-9) return SolveAndKeep(state);
        if (scheme != 13) return FailedSolve(state);
        // The estimate that moves the electron level alone leaves the potential and the hole level.
        const bool converges = state.Va > 0.19 + 1e-9 ? Moved(state) : !Moved(state);
        return converges ? SolveAndKeep(state) : FailedSolve(state);
    }
};

// Where another starting estimate carried a walk that every scheme of the other family failed, the
// next walks try the other estimates first: the walk to 0.2 V, whose estimate changes again, is not
// made under the Gummel scheme (before, it was, with its halvings, as the walk to 0.1 V). From 0.3 V,
// where the Gummel scheme alone carries the points, the estimates fail first and the Gummel scheme
// then carries the walk from the walk's own estimate; the sweep completes.
TEST_F(CoupledFailing, AnotherEstimateThatCarriedAWalkComesBeforeTheOtherSchemes) {
    const int chosen = versieschatting;
    versieschatting = 0;
    EstimatesThenGummel failing;
    const testsupport::RescuesSince rescues;
    const int result = Sweep(failing, 41);
    versieschatting = chosen;
    ASSERT_EQ(1, result);
    ExpectTheDiode(failing, 41);
    EXPECT_EQ(2, rescues(LastTry::OtherStartingEstimate));
    EXPECT_EQ(1, rescues(LastTry::OtherFamilyScheme));
    const auto tries = [&](double from, double to) {
        return std::count_if(failing.gummel.begin(), failing.gummel.end(),
                             [&](double V) { return V > from + 1e-9 && V < to + 1e-9; });
    };
    // Not the walks after it: at most the Gummel run among the solve's own tries at its last halving
    // (a walk under the Gummel scheme makes five and more, one a halving).
    EXPECT_GT(tries(0.09, 0.1), 5);
    EXPECT_LE(tries(0.19, 0.29), 1);
    EXPECT_GT(tries(0.29, 0.3), 0);
}

// A fake on which the coupled iteration fails and the Gummel iterations before the coupling fail as
// well, ending at their limit as the Gummel scheme (`ranOut`) or otherwise; the Gummel scheme alone
// converges.
class GummelBeforeTheCouplingFailing : public CoupledFailingBelow {
public:
    bool ranOut = true;
    int SteadyStateSolve(CalculationVariables& state) override {
        lastRanOut_ = false;
        if (state.calcParas->convParas.couplingscheme != kGummelThenCoupled)
            return CoupledFailingBelow::SteadyStateSolve(state);
        schemes.push_back({state.Va, kGummelThenCoupled});
        ++steadyCalls;
        lastRanOut_ = ranOut;
        state.iter_all = -1;
        return 0;
    }
    bool GummelAtItsLimit() const override { return lastRanOut_; }

private:
    bool lastRanOut_ = false;
};

// A solve that is its step's last try, under the fully coupled scheme: where the Gummel iterations
// before the coupling failed their switch-over and ran out as the Gummel scheme, the coupled iteration
// from the Gummel scheme's solution (which would make those Gummel iterations again from the same
// start) is left out; where they failed otherwise, it is tried.
TEST_F(CoupledFailing, TheGummelIterationsAreNotMadeAgainWhereTheyRanOutBeforeTheCoupling) {
    for (const bool ranOut : {true, false}) {
        SCOPED_TRACE(ranOut);
        GummelBeforeTheCouplingFailing failing;
        failing.ranOut = ranOut;
        installed.reset();
        const fakesolver::FakeDiodeSolver::Installed own(failing);
        cv().calcParas->convParas.couplingscheme = kFullyCoupled;
        cv().iter_all = 0;
        EXPECT_EQ(0, onder_belichting(&cv()));
        EXPECT_EQ(1, CONVERGENTIEFALING);  // the fake's coupled iteration fails from any state
        std::vector<int> order;
        for (const auto& solve : failing.schemes) order.push_back(solve.scheme);
        const std::vector<int> expected = ranOut ? std::vector<int>{kFullyCoupled, kGummelThenCoupled}
                                                 : std::vector<int>{kFullyCoupled, kGummelThenCoupled, kGummel,
                                                                    kFullyCoupled};
        EXPECT_EQ(expected, order);
    }
}

}  // namespace
