// The backtracking popup: OK stores the five settings and switches the search on in the panel,
// Cancel stores nothing, other controls and events do nothing.
#include <gtest/gtest.h>

#include "model/input_set.h"
#include "model/panels.h"
#include "solver/backtracking_panel.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

using Action = ui::HeadlessBackend::UserAction;

// Drives the popup without a real user: Set and Press put actions in the headless backend's queue,
// and Open then calls the callback, which works through them. The actions must therefore be queued
// before Open, in the order the user would make them, ending with OK (9) or Cancel (8).
class BacktrackingPopup : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        parameterset1.convParas = DefaultParameters.convergence;
        // Control 44 starts at 0, so a 1 found there after OK was put there by the popup.
        ui::SetCtrlVal(morenumericalpanelhandle, 44, 0);
    }
    void Set(int control, const ui::Value& v) {
        ui::Headless()->pushUserAction(
            Action{SetBacktrackingParameterspanelhandle, control, ui::EVENT_COMMIT, true, v});
    }
    void Press(int control) {
        ui::Headless()->pushUserAction(
            Action{SetBacktrackingParameterspanelhandle, control, ui::EVENT_COMMIT, false, ui::Value(0)});
    }
    // Control 3 with a commit event is the combination that opens the popup; the last test shows
    // that others are ignored.
    int Open() { return SetBacktrackingParameters(morenumericalpanelhandle, 3, ui::EVENT_COMMIT, nullptr, 0, 0); }
};

TEST_F(BacktrackingPopup, OkStoresTheSettingsAndSwitchesTheSearchOn) {
    Set(7, ui::Value(12));
    Set(6, ui::Value(0.01));
    Set(5, ui::Value(0.05));
    Set(4, ui::Value(0.1));
    Set(3, ui::Value(0.5));
    Press(9);
    EXPECT_EQ(Open(), 0);
    const ConvergenceParameters& s = parameterset1.convParas;
    EXPECT_EQ(s.maxbacktracksteps, 12);
    EXPECT_EQ(s.backtrack_alpha, 0.01);
    EXPECT_EQ(s.backtrack_minlambda, 0.05);
    EXPECT_EQ(s.backtrack_lowfactor, 0.1);
    EXPECT_EQ(s.backtrack_highfactor, 0.5);
    int on = 0;
    ui::GetCtrlVal(morenumericalpanelhandle, 44, on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(s.usebacktracking, 0);  // the switch itself is stored by the settings panel
}

TEST_F(BacktrackingPopup, CancelStoresNothingAndShowsTheStoredValues) {
    parameterset1.convParas.backtrack_alpha = 0.003;
    Set(6, ui::Value(0.5));
    Press(8);
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(parameterset1.convParas.backtrack_alpha, 0.003);
    EXPECT_EQ(parameterset1.convParas.maxbacktracksteps, 20);
    // Starts at the opposite of the expected 0, so the check fails if the control is not read.
    int on = 1;
    ui::GetCtrlVal(morenumericalpanelhandle, 44, on);
    EXPECT_EQ(on, 0);
    // The popup was filled from the input set before the user changed it.
    int steps = 0;
    // Control 7 was not touched by the queued actions, so it still shows the 20 it was filled
    // with.
    ui::GetCtrlVal(SetBacktrackingParameterspanelhandle, 7, steps);
    EXPECT_EQ(steps, 20);
}

TEST_F(BacktrackingPopup, OtherEventsAndControlsDoNothing) {
    // The return value is 0 after OK and Cancel too, so it cannot show that the event was ignored;
    // the unchanged setting below does that.
    EXPECT_EQ(SetBacktrackingParameters(morenumericalpanelhandle, 3, ui::EVENT_COMMIT + 1, nullptr, 0, 0), 0);
    EXPECT_EQ(SetBacktrackingParameters(morenumericalpanelhandle, 7, ui::EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(parameterset1.convParas.maxbacktracksteps, 20);
}

}  // namespace
