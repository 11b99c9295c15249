// The numerical settings panel: acceptance, cancel, defaults and the QE probe light.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/numerical_panel.h"
#include "model/defaults.h"
#include "model/generation_parameters.h"
#include "model/ids_morenumericalpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Scripts a user's session on the numerical settings panel and then checks the stored parameters,
// the at-defaults flags, the dimming of controls and the messages. The panel works on globals
// (parameterset1, generatieparameters, NW, DefaultParameters), so SetUp brings the inputs to their
// defaults and TearDown puts back what a later test could still see. A test queues its input,
// opens the panel through openAndType, and reads the globals and controls afterwards.
class NumericalPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // The macro leaves SetUp when the base fixture fails fatally, so nothing below runs on a
        // half-built program.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterNumericalPanelCallbacks();
        InitialiseInputParameters(&parameterset1);
        InitialiseConvergenceParameters(parameterset1.convParas);
        NW = DefaultParameters.nw;
        // Cleared last, so that messages from the set-up above aren't counted as messages of the
        // panel.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        parameterset1 = InputParameters{};
        generatieparameters.QEmode = DefaultParameters.QEmode;
        programtest::ProgramTest::TearDown();
    }
    // Opens the panel; the user types the values (committing each) and ends with `closing`.
    struct Typed {
        int control;
        ui::Value value;
    };
    // The whole script, closing action included, must be queued before Set_Convergence_Parameters
    // is called, because that call plays it out and the tests read the results as soon as it
    // returns. An empty list opens the panel and closes it at once.
    void openAndType(const std::vector<Typed>& typed, int closing) {
        ui::HeadlessBackend* h = ui::Headless();
        for (const Typed& t : typed) {
            ui::HeadlessBackend::UserAction a;
            a.panel = numericalpanelhandle;
            a.control = t.control;
            a.hasValue = true;
            a.value = t.value;
            h->pushUserAction(a);
        }
        ui::HeadlessBackend::UserAction close;
        close.panel = numericalpanelhandle;
        close.control = closing;
        h->pushUserAction(close);
        Set_Convergence_Parameters(actiepanelhandle, 128, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    int dimmed(int control) {
        // Starts at -1 so that an attribute which is never filled in matches neither 0 nor 1 in
        // the expectations.
        int v = -1;
        ui::GetCtrlAttributeInt(numericalpanelhandle, control, ui::ATTR_DIMMED, v);
        return v;
    }
    const std::vector<std::string>& messages() { return ui::Headless()->transcript(); }
};

// One level (a single level) is taken, as the definition file and the calculation take it.
TEST_F(NumericalPanel, DefectLevelsAreHeldWithinOneAndAHundred) {
    // Both sides of each limit: 150 is cut to 100 and 0 and -3 are raised to 1, with a warning; 1,
    // 2 and 100 are legal and must pass silently.
    const struct {
        int typed, stored;
        const char* message;
    } cases[] = {
        {150, 100,
         "Warning: The maximum number of discretisationlevels for distributed defects is limited to 100 levels."},
        {0, 1, "Warning: The number of discretisationlevels for distributed defects should higher than 0."},
        {-3, 1, "Warning: The number of discretisationlevels for distributed defects should higher than 0."},
        {1, 1, nullptr},
        {2, 2, nullptr},
        {100, 100, nullptr},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so without this the warning of an earlier case would spoil
        // the count of exactly one message.
        ui::Headless()->clearTranscript();
        openAndType({{NUMERICALPANEL_DISCRETISATIONS, ui::Value(c.typed)}}, NUMERICALPANEL_OK);
        EXPECT_EQ(c.stored, parameterset1.convParas.defectdiscretisations) << c.typed;
        if (c.message) {
            ASSERT_EQ(1u, messages().size()) << c.typed;
            EXPECT_EQ(c.message, messages()[0]);
        } else {
            EXPECT_TRUE(messages().empty()) << c.typed;
        }
    }
}

TEST_F(NumericalPanel, AcceptedDefaultsDimTheDefaultsButton) {
    openAndType({}, NUMERICALPANEL_OK);
    EXPECT_EQ(1, dimmed(NUMERICALPANEL_SET_TO_DEFAULTS));
    EXPECT_EQ(1, DefaultParameters.allAtDefaults);
    EXPECT_EQ(1, DefaultParameters.nwAtDefaults);
    EXPECT_EQ(1, DefaultParameters.convergenceAtDefaults);
    EXPECT_TRUE(parameterset1.convParas == DefaultParameters.convergence);
}

// The QE mode lives in generatieparameters, not in convParas, yet changing it from its default 1
// to 0 must clear the convergence flag and with it the overall flag. The NW flag is kept apart and
// stays set.
TEST_F(NumericalPanel, AChangedQEModeClearsTwoFlags) {
    openAndType({{NUMERICALPANEL_QE_MODE, ui::Value(0)}}, NUMERICALPANEL_OK);
    EXPECT_EQ(0, generatieparameters.QEmode);
    EXPECT_EQ(0, dimmed(NUMERICALPANEL_SET_TO_DEFAULTS));
    EXPECT_EQ(0, DefaultParameters.allAtDefaults);
    EXPECT_EQ(0, DefaultParameters.convergenceAtDefaults);
    EXPECT_EQ(1, DefaultParameters.nwAtDefaults);
    // Constant power: the power field in use, the photon field dimmed.
    EXPECT_EQ(0, dimmed(NUMERICALPANEL_QE_POWER));
    EXPECT_EQ(1, dimmed(NUMERICALPANEL_QE_PHOTONS));
}

// The comparison with the defaults must be exact: a tolerance would swallow a change of 1e-10 and
// leave the flag set. The typed value must also arrive unrounded.
TEST_F(NumericalPanel, ATinyChangeOfAClampCounts) {
    openAndType({{NUMERICALPANEL_CLAMP_PSI, ui::Value(0.5000000001)}}, NUMERICALPANEL_OK);
    EXPECT_EQ(0.5000000001, parameterset1.convParas.clamp_psi);
    EXPECT_EQ(0, DefaultParameters.convergenceAtDefaults);
}

TEST_F(NumericalPanel, PhotonsAndPowerAreShownScaled) {
    // The panel's photon number is stored times 1e4 (2e18 becomes 2e22) and its power times 10
    // (0.1 becomes 1.0). UpdateNumericalPanels must divide again, or the photon field would show
    // 2e22.
    openAndType({{NUMERICALPANEL_QE_PHOTONS, ui::Value(2e18)}, {NUMERICALPANEL_QE_POWER, ui::Value(0.1)}},
                NUMERICALPANEL_OK);
    EXPECT_DOUBLE_EQ(2e22, generatieparameters.numberofphotons);
    EXPECT_DOUBLE_EQ(1.0, generatieparameters.incidentpower);
    UpdateNumericalPanels();
    double shown = 0.0;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_QE_PHOTONS, shown);
    EXPECT_DOUBLE_EQ(2e18, shown);
}

TEST_F(NumericalPanel, CancelPutsBackWhatWasTypedAndStored) {
    openAndType({{NUMERICALPANEL_RECOMBINATION_LIMIT, ui::Value(0.01)}, {NUMERICALPANEL_MAXITER, ui::Value(500)}},
                NUMERICALPANEL_CANCEL);
    double limit = 0.0;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECOMBINATION_LIMIT, limit);
    EXPECT_EQ(0.001, limit);
    EXPECT_EQ(0.001, parameterset1.convParas.recombination_limit);
    // A reference, so the checks below see the live parameters and not a copy.
    const ConvergenceParameters& c = parameterset1.convParas;
    EXPECT_TRUE(c == DefaultParameters.convergence);
    EXPECT_EQ(1000, c.maxiter);
    // The coupling steps have their own default, 10, while a typed iteration limit also reaches
    // this field. Cancel therefore has to bring back the former values; spreading 1000 over the
    // iteration fields would leave 1000 here.
    EXPECT_EQ(10, c.maxiter_beforecoupling);
    int shown = 0;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_MAXITER, shown);
    EXPECT_EQ(1000, shown);
    EXPECT_EQ(1, DefaultParameters.convergenceAtDefaults);
    EXPECT_EQ(1, dimmed(NUMERICALPANEL_SET_TO_DEFAULTS));
}

TEST_F(NumericalPanel, TheIterationLimitIsStoredAtOnceAndAcceptanceKeepsTheCouplingSteps) {
    openAndType({{NUMERICALPANEL_MAXITER, ui::Value(500)}}, NUMERICALPANEL_OK);
    const ConvergenceParameters& c = parameterset1.convParas;
    // maxiter_beforecoupling is the telling one: its default is 10, so 500 shows that acceptance
    // didn't reset it.
    for (int v : {c.maxiter, c.maxiter_beforecoupling, c.maxiter_equilibrium, c.maxiter_psi, c.maxiter_n, c.maxiter_p})
        EXPECT_EQ(500, v);
    int more = 0;
    ui::GetCtrlVal(morenumericalpanelhandle, MORENUMERICALPANEL_MAXITER, more);
    EXPECT_EQ(500, more);
}

TEST_F(NumericalPanel, SetToDefaultsRestoresEverything) {
    openAndType({{NUMERICALPANEL_CLAMP_N, ui::Value(0.7)}, {NUMERICALPANEL_QE_MODE, ui::Value(0)}}, NUMERICALPANEL_OK);
    // Makes sure there is something to restore; otherwise the checks after the button press would
    // prove nothing.
    ASSERT_EQ(0, dimmed(NUMERICALPANEL_SET_TO_DEFAULTS));
    // The press goes straight to the button after the panel was accepted, so the callback itself
    // must restore parameters, controls and flags, with no further OK.
    ui::DispatchControlEvent(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::EVENT_COMMIT);
    EXPECT_TRUE(parameterset1.convParas == DefaultParameters.convergence);
    EXPECT_EQ(1, generatieparameters.QEmode);
    EXPECT_EQ(1, dimmed(NUMERICALPANEL_SET_TO_DEFAULTS));
    EXPECT_EQ(1, DefaultParameters.convergenceAtDefaults);
    double clamp = 0.0;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_CLAMP_N, clamp);
    EXPECT_EQ(0.5, clamp);
}

}  // namespace

namespace {

// The two mesh ratios after the user changed one of them: ordered first, then held within limits.
TEST_F(NumericalPanel, ChangedMeshRatiosAreOrderedThenLimited) {
    // The expected values put the maximum within 1.1 to 3.0 and the minimum within 1.0 to 1.3. The
    // order of the steps shows in 1.05/1.25: swapping first gives 1.25/1.05, both within limits,
    // whereas limiting first would raise the 1.05 to 1.1 and end at 1.25/1.1.
    const struct {
        double max, min, expectMax, expectMin;
    } cases[] = {
        {1.2, 1.5, 1.5, 1.2}, {5.0, 1.05, 3.0, 1.05},   {1.05, 1.02, 1.1, 1.02}, {1.6, 0.5, 1.6, 1.0},
        {2.5, 2.0, 2.5, 1.3}, {1.05, 1.25, 1.25, 1.05}, {1.2, 1.2, 1.2, 1.2},    {1.6, 1.05, 1.6, 1.05},
    };
    const int n = numericalpanelhandle;
    for (const auto& c : cases) {
        // The outcome mustn't depend on which of the two ratios was changed. Both are written
        // again on each pass because the routine has overwritten them.
        for (int control : {NUMERICALPANEL_MAX_RATIO, NUMERICALPANEL_MIN_RATIO}) {
            ui::SetCtrlVal(n, NUMERICALPANEL_MAX_RATIO, c.max);
            ui::SetCtrlVal(n, NUMERICALPANEL_MIN_RATIO, c.min);
            GovernMaxMinMesh(n, control, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
            double max = 0.0, min = 0.0;
            ui::GetCtrlVal(n, NUMERICALPANEL_MAX_RATIO, max);
            ui::GetCtrlVal(n, NUMERICALPANEL_MIN_RATIO, min);
            EXPECT_EQ(c.expectMax, max) << c.max << "/" << c.min << " through control " << control;
            EXPECT_EQ(c.expectMin, min) << c.max << "/" << c.min << " through control " << control;
        }
    }
}

// Only a value change limits: a commit and the values the program writes leave 5 as it is; a
// value change typed on the open panel reaches the routine through the panel resource.
TEST_F(NumericalPanel, OnlyTheUsersValueChangeIsLimited) {
    const int n = numericalpanelhandle;
    // Above the upper limit of 3.0, so any limiting would be visible.
    parameterset1.convParas.max_ratio = 5.0;
    UpdateNumericalPanels();
    double max = 0.0;
    ui::GetCtrlVal(n, NUMERICALPANEL_MAX_RATIO, max);
    EXPECT_EQ(5.0, max);
    GovernMaxMinMesh(n, NUMERICALPANEL_MAX_RATIO, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::GetCtrlVal(n, NUMERICALPANEL_MAX_RATIO, max);
    EXPECT_EQ(5.0, max);

    ui::HeadlessBackend::UserAction typed;
    typed.panel = n;
    typed.control = NUMERICALPANEL_MIN_RATIO;
    // The event is set explicitly because openAndType leaves it at its default, and only a value
    // change triggers the limiting.
    typed.event = ui::EVENT_VAL_CHANGED;
    typed.hasValue = true;
    typed.value = ui::Value(1.2);
    ui::Headless()->pushUserAction(typed);
    ui::HeadlessBackend::UserAction ok;
    ok.panel = n;
    ok.control = NUMERICALPANEL_OK;
    ui::Headless()->pushUserAction(ok);
    Set_Convergence_Parameters(actiepanelhandle, 128, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Only the minimum was typed, yet the maximum drops from 5.0 to 3.0: a change of one ratio
    // governs both. The 1.2 is within its own limits and is stored as typed.
    EXPECT_EQ(3.0, parameterset1.convParas.max_ratio);
    EXPECT_EQ(1.2, parameterset1.convParas.min_ratio);
}

}  // namespace
