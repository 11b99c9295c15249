/*
 * Drives Simulate and Pause through the headless user interface, with a fake in place of the
 * solver. Simulate is called as a commit on a control of the action panel, and the tests then
 * compare the run counters, the mode, the fake's log and the state of the panels. Pause waits
 * inside the call, so the user's actions are queued with Answer beforehand and are taken in that
 * order. An empty script afterwards shows that every queued action was used. Mode, display
 * suppression and pause status are globals shared with the code under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/calculate.h"
#include "control/pause.h"
#include "control/requests.h"
#include "control/set_problem.h"
#include "control/simulate.h"
#include "model/cell.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_numericalpanel.h"
#include "tests/control/calculation_fixture.h"

namespace {

using controltest::CalculationTest;

// Adds a probe to the calculation fixture: at each solve it notes the text and visibility of the
// run box. With one solve per calculation, entry i of labels and shown belongs to run i.
class SimulateTest : public CalculationTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CalculationTest::SetUp());
        RegisterRunCallbacks();
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);  // one solve per calculation
        Lit(0.0);
        // The run-information box of the energy-band panel as the calculation finds it.
        fake.onSolve = [this] {
            // Has to be read during the solve, because the box is hidden again by the time
            // Simulate returns.
            std::string label;
            int visible = 0;
            ui::GetCtrlAttributeString(ebpanelhandle, EBPANEL_BATCH_STEP, ui::ATTR_LABEL_TEXT, label);
            ui::GetCtrlAttributeInt(ebpanelhandle, EBPANEL_BATCH_STEP, ui::ATTR_VISIBLE, visible);
            labels.push_back(controltest::Trimmed(label));
            shown.push_back(visible);
        };
    }
    // Calls the callback directly instead of queueing a user action. An eventData2 of 0 stands for
    // a click by the user, -1 for a call from a script, which keeps the display suppression.
    static int Click(int control, int eventData2 = 0) {
        return Simulate(actiepanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, eventData2);
    }
    static int Visible(int panel, int control) {
        // Starts at a value that is neither shown nor hidden, so a read that fails cannot pass for
        // either.
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_VISIBLE, v);
        return v;
    }
    std::vector<std::string> labels;
    std::vector<int> shown;
};

TEST_F(SimulateTest, SingleShotsAreCountedAndNamedInTheRunBoxes) {
    Click(ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    Click(ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    EXPECT_EQ(2, SingleShotSimulationNumber);
    EXPECT_EQ(0, Calculationmode);
    // Asserted, not just expected, because the next lines index into labels.
    ASSERT_EQ(2u, labels.size());
    EXPECT_EQ("Single shot simulation number 1", labels[0]);
    EXPECT_EQ("Single shot simulation number 2", labels[1]);
    EXPECT_EQ((std::vector<int>{1, 1}), shown);
    EXPECT_EQ(0, Visible(ebpanelhandle, EBPANEL_BATCH_STEP));
    EXPECT_EQ(0, Visible(acpanelhandle, ACPANEL_BATCH_STEP));
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
}

TEST_F(SimulateTest, ScriptCallWithTheDisplaySuppressedShowsNoRunBoxes) {
    SuppressDisplayUpdating = 1;
    // The run is still made and counted; only the box stays hidden during its solve, and the
    // suppression is still set afterwards.
    Click(ACTIEPANEL_CALCULATE_SINGLE_SHOT, -1);
    EXPECT_EQ(1, SuppressDisplayUpdating);
    EXPECT_EQ(1, SingleShotSimulationNumber);
    EXPECT_EQ((std::vector<int>{0}), shown);
}

TEST_F(SimulateTest, ClickClearsTheDisplaySuppression) {
    SuppressDisplayUpdating = 1;
    Click(ACTIEPANEL_CALCULATE_SINGLE_SHOT, 0);
    EXPECT_EQ(0, SuppressDisplayUpdating);
    // The box is visible during the solve itself, so the suppression must be cleared before the
    // run starts, not after it.
    EXPECT_EQ((std::vector<int>{1}), shown);
}

TEST_F(SimulateTest, ControlWithoutARunOnlySetsTheMode) {
    workpointFromPreviousBatch = 1;
    Click(ACTIEPANEL_CALCULATE_NONE);
    EXPECT_EQ(-1, Calculationmode);
    EXPECT_EQ(0, SingleShotSimulationNumber);
    EXPECT_EQ(1, workpointFromPreviousBatch);
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(SimulateTest, OtherEventsAndPanelsChangeNothing) {
    // Mode 2 is neither the 0 of a single shot nor the -1 of a control without a run, so a write
    // by either path would show.
    Calculationmode = 2;
    SuppressDisplayUpdating = 1;
    Simulate(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::EVENT_COMMIT + 1, nullptr, 0, 0);
    // Right event and right control number, but on another panel: a control number means something
    // only together with its panel.
    Simulate(ebpanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(2, Calculationmode);
    EXPECT_EQ(1, SuppressDisplayUpdating);
    SuppressDisplayUpdating = 0;
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(SimulateTest, FitRunsWithoutTheFitterAreReportedAsAnInternalError) {
    // The emptied hooks stand for a program without the fitter. Only EXPECT checks follow until
    // the hooks are put back, since a failing ASSERT would leave the function early and the next
    // tests would run without them.
    const CurveFitRunHooks registered = curveFitRunHooks;
    curveFitRunHooks = CurveFitRunHooks{};
    for (int control : {ACTIEPANEL_CALCULATE_CURVEFIT}) {
        ui::Headless()->clearTranscript();
        Click(control);
        EXPECT_EQ(1u, Popups().size()) << control;
        // The expectation above does not stop the test, and back() on an empty list is undefined.
        if (!Popups().empty()) {
            EXPECT_NE(Popups().back().find("Internal error"), std::string::npos);
        }
    }
    curveFitRunHooks = registered;
    EXPECT_TRUE(fake.log.empty());
    EXPECT_EQ(0, SingleShotSimulationNumber);
}

TEST_F(SimulateTest, OutcomeOfTheRunIsKeptForTheScript) {
    struct Case {
        const char* what;
        int control;
        bool failEquilibrium;
        bool sweep;     // an I-V sweep of -0.1 ... 0.8 V is requested
        double failAt;  // where the sweep's point fails; 0: nowhere
        int outcome;
    };
    for (const Case& c : {Case{"single shot", ACTIEPANEL_CALCULATE_SINGLE_SHOT, false, false, 0.0, 0},
                          Case{"failed equilibrium", ACTIEPANEL_CALCULATE_SINGLE_SHOT, true, false, 0.0, -1},
                          Case{"complete sweep", ACTIEPANEL_CALCULATE_SINGLE_SHOT, false, true, 0.0, 0},
                          Case{"sweep cut", ACTIEPANEL_CALCULATE_SINGLE_SHOT, false, true, 0.5, -1},
                          Case{"batch", ACTIEPANEL_CALCULATE_BATCH, false, false, 0.0, 0},
                          // nothing to fit: the fit ends at once without a calculation
                          Case{"curve fit", ACTIEPANEL_CALCULATE_CURVEFIT, false, false, 0.0, 0}}) {
        // Each case sets or clears every condition, since the fake and the panel keep theirs
        // between cases. Otherwise the batch case would inherit the failure at 0.5 V and the
        // requested sweep from the case before it.
        fake.failPotential = c.failEquilibrium;
        fake.failures.clear();
        if (c.failAt != 0.0) fake.FailAtVoltage(c.failAt);
        if (c.sweep)
            RequestIV(-0.1, 0.8, 0.025);
        else
            SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
        // An expected 0 presets 1 and an expected -1 presets 2, so the check passes only if the
        // run wrote its outcome.
        lastSimulateResult = 1 - c.outcome;  // neither outcome
        Click(c.control);
        EXPECT_EQ(c.outcome, lastSimulateResult) << c.what;
    }
    fake.failPotential = false;
}

TEST_F(SimulateTest, CalculateCommitDuringAPauseStartsNothing) {
    // From 0.0 to 0.1 V in steps of 0.05 V makes three points. With the pauses at the short
    // circuit and the starting point that takes five continues, and the commit is queued between
    // the second and the third.
    RequestIV(0.0, 0.1, 0.05);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);                     // short circuit
    Answer(ebpanelhandle, EBPANEL_CONTINUE);                     // starting point
    Answer(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT);  // while the first point waits
    for (int i = 0; i < 3; ++i) Answer(ebpanelhandle, EBPANEL_CONTINUE);
    Click(ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(1, SingleShotSimulationNumber);
    ASSERT_NE(nullptr, pointer_naar_eerste);
    // A run started by the queued commit would have raised the counter to 2 and added a second
    // element to the list.
    EXPECT_EQ(nullptr, pointer_naar_eerste->next);
    EXPECT_EQ(3, pointer_naar_eerste->requests[REQUEST_IV].ndone);
    EXPECT_EQ(3u, pointer_naar_eerste->ivcurrent.size());
    EXPECT_EQ(0, CalculationIsRunning());
}

TEST_F(SimulateTest, SetProblemDuringAPauseDoesNothing) {
    ui::InstallCtrlCallback(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, SetProblem, nullptr);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(actiepanelhandle, ACTIEPANEL_SET_PROBLEM);  // while the short circuit's pause waits
    Answer(ebpanelhandle, EBPANEL_CONTINUE);
    ui::DisplayPanel(actiepanelhandle);
    // A marker: taking the edit copy would replace this 0 by the layer count of the problem.
    current_cell.numberoflayers = 0;
    Click(ACTIEPANEL_CALCULATE_SINGLE_SHOT);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(0, current_cell.numberoflayers);  // the edit copy was not taken
    EXPECT_EQ(1u, SolvedVoltages().size());
}

// The pause itself.

class PauseTest : public CalculationTest {};

TEST_F(PauseTest, ContinueOnThePanelShownKeepsItShown) {
    Answer(acpanelhandle, ACPANEL_CONTINUE);
    ui::DisplayPanel(acpanelhandle);
    EXPECT_EQ(PAUSE_CONTINUE, Pause(acpanelhandle));
    // The attribute comes back as a variant, and std::get<int> throws if it holds another type.
    ui::Value v;
    ui::GetPanelAttribute(acpanelhandle, ui::PATTR_VISIBLE, v);
    EXPECT_EQ(1, std::get<int>(v));
    EXPECT_EQ(1, Dimmed(acpanelhandle, ACPANEL_CONTINUE));
}

TEST_F(PauseTest, ClearingThePauseOptionGoesOnAndPausesNoMore) {
    pausestatus = 1;
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(actiepanelhandle, ACTIEPANEL_PAUSE);  // a commit with the option still on waits on
    Answer(actiepanelhandle, ACTIEPANEL_CONTINUE);
    EXPECT_EQ(PAUSE_CONTINUE, Pause(ebpanelhandle));
    EXPECT_EQ(1, pausestatus);

    // Brings the panel up again before the second pause, so that the check at the end tells
    // whether the pause left it visible.
    ui::DisplayPanel(actiepanelhandle);
    // The wait ends at the commit that finds the option at 0. The first half made the same commit
    // with the option at 1 and needed the continue button as well.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_PAUSE, 0);
    Answer(actiepanelhandle, ACTIEPANEL_PAUSE);
    EXPECT_EQ(PAUSE_CONTINUE, Pause(ebpanelhandle));
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(0, pausestatus);
    EXPECT_EQ(1, Dimmed(actiepanelhandle, ACTIEPANEL_CONTINUE));
    ui::Value v;
    ui::GetPanelAttribute(actiepanelhandle, ui::PATTR_VISIBLE, v);
    EXPECT_EQ(1, std::get<int>(v));  // the user stays where the option was cleared
}

TEST_F(PauseTest, OtherControlsDoNotEndTheWait) {
    Answer(ivpanelhandle, 19);
    Answer(actiepanelhandle, 62);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);
    EXPECT_EQ(PAUSE_CONTINUE, Pause(ebpanelhandle));
    // Both foreign clicks were taken from the queue, and the pause still waited for the continue
    // button behind them.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
}

TEST_F(PauseTest, ShowsPauseUnlessTheDisplayIsSuppressed) {
    int continueDimmed = -1;
    std::string status;
    // A click elsewhere while the pause waits notes the continue button and the status.
    std::pair<int*, std::string*> seen{&continueDimmed, &status};
    // The callback captures nothing and gets its two targets through the data pointer. It points
    // to the local pair seen, which must therefore live through both pauses, and the cast inside
    // must name exactly that type.
    ui::InstallCtrlCallback(
        actiepanelhandle, 62,
        [](int, int, int, void* data, int, int) {
            auto* s = static_cast<std::pair<int*, std::string*>*>(data);
            ui::GetCtrlAttributeInt(ebpanelhandle, EBPANEL_CONTINUE, ui::ATTR_DIMMED, *s->first);
            ui::GetCtrlVal(ebpanelhandle, 4, *s->second);
            return 0;
        },
        &seen);
    Answer(actiepanelhandle, 62);
    Answer(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM);
    EXPECT_EQ(PAUSE_STOP, Pause(ebpanelhandle));
    EXPECT_EQ(0, continueDimmed);
    EXPECT_EQ("PAUSE", status);
    EXPECT_EQ("OK", Status());

    // A marker text: with the display suppressed the pause may write neither PAUSE on entry nor OK
    // on leaving, so it must be found unchanged both during the wait and after it.
    ui::SetCtrlVal(ebpanelhandle, 4, "before");
    SuppressDisplayUpdating = 1;
    Answer(actiepanelhandle, 62);
    Answer(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM);
    EXPECT_EQ(PAUSE_STOP, Pause(ebpanelhandle));
    SuppressDisplayUpdating = 0;
    EXPECT_EQ(0, continueDimmed);
    EXPECT_EQ("before", status);
    EXPECT_EQ("before", Status());
}

}  // namespace
