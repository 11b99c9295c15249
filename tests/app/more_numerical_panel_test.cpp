// The more numerical settings panel and the popup for the choice of u and v: what they take from
// the numerical panel and the settings, how the scheme and the same-parameters box shape the
// Gummel block, and what reaches the settings on accept and cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/more_numerical_panel.h"
#include "app/numerical_panel.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/generation_parameters.h"
#include "model/ids_an_ap_panel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_morenumericalpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Fixture for tests that work on globals: parameterset1, NW, current_cell and the panels. SetUp
// brings the input settings and controls to their defaults. Tests then work in two ways: they set
// a control and call its callback directly (Type, Scheme), or they queue user actions first and
// then call the routine that opens a panel, which plays the queue. In the second way everything
// must be pushed before the call.
class MorePanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp returns only from that function; the wrapper makes
        // this SetUp stop too, so nothing below runs on a half-started program.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterNumericalPanelCallbacks();
        RegisterMoreNumericalPanelCallbacks();
        InitialiseInputParameters(&parameterset1);
        InitialiseConvergenceParameters(parameterset1.convParas);
        NW = DefaultParameters.nw;
        // The controls are filled from the settings, so this comes after the settings and NW have
        // their defaults. The transcript is cleared last, which leaves out whatever the set-up
        // itself wrote.
        UpdateNumericalPanels();
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        // The settings are global and would carry one test's edits into the next test, so they are
        // emptied here.
        parameterset1 = InputParameters{};
        programtest::ProgramTest::TearDown();
    }
    static int More() { return morenumericalpanelhandle; }
    // Int, Real and Text differ in the type of v handed to GetCtrlVal; use the one that fits the
    // value type of the control.
    static int Int(int panel, int control) {
        int v = 0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static double Real(int panel, int control) {
        double v = 0.0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static std::string Text(int panel, int control) {
        std::string v;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static int Attr(int panel, int control, int attr) {
        // Starting at -1 means that an attribute left unwritten equals neither 0 nor 1, so it
        // fails both the "shown" and the "hidden" expectations.
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, attr, v);
        return v;
    }
    static int Visible(int panel, int control) { return Attr(panel, control, ui::ATTR_VISIBLE); }
    static int Dimmed(int panel, int control) { return Attr(panel, control, ui::ATTR_DIMMED); }
    // Only queues the action; nothing happens until a later call runs a panel. Actions are played
    // in the order in which they were pushed.
    static void Push(int panel, int control, ui::Value value) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        a.hasValue = true;
        a.value = value;
        ui::Headless()->pushUserAction(a);
    }
    // For buttons: hasValue stays at its default, so the action is a press that carries no new
    // value.
    static void Push(int panel, int control) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        ui::Headless()->pushUserAction(a);
    }
    // The user sets a control of the more panel and the panel's callback runs.
    static void Type(int control, ui::Value value) {
        // The value alone leaves the rest of the panel as it was; the coupling to other controls
        // happens in the callback, which therefore has to be called by hand.
        ui::SetCtrlVal(More(), control, value);
        SameParametersForAllGummels(More(), control, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // The tests use schemes 11 (three separate iterations), 12 (both Fermi levels coupled), 13
    // (all three coupled) and 14 (switching). The callback redraws the Gummel block for the new
    // scheme.
    static void Scheme(int scheme) {
        ui::SetCtrlVal(More(), MORENUMERICALPANEL_COUPLING_SCHEME, scheme);
        GummelCouplingScheme(More(), MORENUMERICALPANEL_COUPLING_SCHEME, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    static void OpenMore(int closing) {
        // The closing press goes to the end of the queue, behind any edits the test has pushed
        // already, so those are made before the panel closes. `closing` is the OK or the cancel
        // button.
        Push(More(), closing);
        MoreConvergenceSettings(numericalpanelhandle, NUMERICALPANEL_MORE, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
};

constexpr int EFN_COLUMN[] = {MORENUMERICALPANEL_TITLE_FN,  MORENUMERICALPANEL_DAMPING_N,
                              MORENUMERICALPANEL_CLAMP_N,   MORENUMERICALPANEL_TERMINATION_FN,
                              MORENUMERICALPANEL_MAXITER_N, MORENUMERICALPANEL_ACTION_N,
                              MORENUMERICALPANEL_SOLVER_N};
constexpr int EFP_COLUMN[] = {MORENUMERICALPANEL_TITLE_FP,  MORENUMERICALPANEL_DAMPING_P,
                              MORENUMERICALPANEL_CLAMP_P,   MORENUMERICALPANEL_TERMINATION_FP,
                              MORENUMERICALPANEL_MAXITER_P, MORENUMERICALPANEL_ACTION_P,
                              MORENUMERICALPANEL_SOLVER_P};

// Typed on the numerical panel and not accepted: the more panel shows the typed limit, and the
// equilibrium limit is at least that limit. Through the "more ..." button of the open panel.
TEST_F(MorePanel, OpensWithWhatTheNumericalPanelHolds) {
    const int n = numericalpanelhandle;
    Push(n, NUMERICALPANEL_MAXITER, ui::Value(500));  // stores 500 at once in every limit
    Push(n, NUMERICALPANEL_CLAMP_PSI, ui::Value(0.25));
    Push(n, NUMERICALPANEL_MORE);
    Push(More(), MORENUMERICALPANEL_CANCEL);
    Push(n, NUMERICALPANEL_CANCEL);
    // This one call plays the whole queue: two edits on the numerical panel, the opening and
    // cancelling of the more panel, then the cancel of the numerical panel itself.
    Set_Convergence_Parameters(actiepanelhandle, 128, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(500, Int(More(), MORENUMERICALPANEL_MAXITER));
    // The equilibrium limit is the larger of the typed and the stored limit. Here both are 500, so
    // it shows 500; in the second half typed 500 against stored 1000 gives 1000.
    EXPECT_EQ(500, Int(More(), MORENUMERICALPANEL_MAXITER_EQUILIBRIUM));
    EXPECT_EQ(0.25, Real(More(), MORENUMERICALPANEL_CLAMP_PSI));
    EXPECT_EQ(0.25, Real(More(), MORENUMERICALPANEL_COPY_CLAMP));
    EXPECT_EQ(1000, parameterset1.convParas.maxiter);  // the numerical panel was cancelled

    // The value only typed into the control (no stored limit): the stored 1000 is the larger.
    ui::SetCtrlVal(n, NUMERICALPANEL_MAXITER, 500);
    OpenMore(MORENUMERICALPANEL_CANCEL);
    EXPECT_EQ(500, Int(More(), MORENUMERICALPANEL_MAXITER));
    EXPECT_EQ(1000, Int(More(), MORENUMERICALPANEL_MAXITER_EQUILIBRIUM));
}

TEST_F(MorePanel, FullyCoupledSchemeShowsOneColumnSetForTheCoupledIteration) {
    OpenMore(MORENUMERICALPANEL_CANCEL);
    // These three values are set before the scheme changes, so that the scheme's callback has
    // something to carry over: 700 and 3 should reach the potential column, while solver 1 should
    // be replaced.
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_MAXITER, 700);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_COUPLED_ACTION, 3);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_SOLVER_PSI, 1);
    Scheme(13);
    for (int c : EFN_COLUMN) EXPECT_EQ(0, Visible(More(), c)) << c;
    for (int c : EFP_COLUMN) EXPECT_EQ(0, Visible(More(), c)) << c;
    EXPECT_EQ(0, Visible(More(), MORENUMERICALPANEL_SAME_FOR_ALL));
    // Under full coupling these three are dimmed because they follow other controls or are fixed:
    // the iteration limit and the action mirror the general ones, and the solver is put at 2.
    for (int c : {MORENUMERICALPANEL_MAXITER_PSI, MORENUMERICALPANEL_ACTION_PSI, MORENUMERICALPANEL_SOLVER_PSI})
        EXPECT_EQ(1, Dimmed(More(), c)) << c;
    EXPECT_EQ(700, Int(More(), MORENUMERICALPANEL_MAXITER_PSI));
    EXPECT_EQ(3, Int(More(), MORENUMERICALPANEL_ACTION_PSI));
    EXPECT_EQ(2, Int(More(), MORENUMERICALPANEL_SOLVER_PSI));
    EXPECT_EQ("(psi, EFn, EFp) coupled", Text(More(), MORENUMERICALPANEL_TITLE_PSI));
    // The mirroring goes on after the switch: a new general limit reaches the dimmed field at
    // once, 700 becoming 800.
    Type(MORENUMERICALPANEL_MAXITER, ui::Value(800));
    EXPECT_EQ(800, Int(More(), MORENUMERICALPANEL_MAXITER_PSI));

    Scheme(11);
    EXPECT_EQ("electrostatic potential", Text(More(), MORENUMERICALPANEL_TITLE_PSI));
    EXPECT_EQ("electron Fermi level", Text(More(), MORENUMERICALPANEL_TITLE_FN));
    EXPECT_EQ("hole Fermi level", Text(More(), MORENUMERICALPANEL_TITLE_FP));
    for (int c : EFN_COLUMN) EXPECT_EQ(1, Visible(More(), c)) << c;
    for (int c : EFP_COLUMN) EXPECT_EQ(1, Visible(More(), c)) << c;
    EXPECT_EQ(0, Dimmed(More(), MORENUMERICALPANEL_MAXITER_PSI));
    EXPECT_EQ(800, Int(More(), MORENUMERICALPANEL_MAXITER_PSI));  // what scheme 13 set stays
}

TEST_F(MorePanel, SwitchOverControlsOnlyInTheSwitchingScheme) {
    const int switchOver[] = {MORENUMERICALPANEL_SWITCH_NOTE, MORENUMERICALPANEL_SWITCH_UNIT,
                              MORENUMERICALPANEL_STEPS_BEFORE_COUPLING};
    for (int scheme : {11, 12, 13, 14}) {
        Scheme(scheme);
        for (int c : switchOver) EXPECT_EQ(scheme == 14 ? 1 : 0, Visible(More(), c)) << scheme;
        // The hole column is shown only where the holes have a column of their own, in schemes 11
        // and 14. The electron column also serves the coupled Fermi levels of scheme 12, so only
        // scheme 13 hides it.
        EXPECT_EQ(scheme == 11 || scheme == 14 ? 1 : 0, Visible(More(), MORENUMERICALPANEL_DAMPING_P)) << scheme;
        EXPECT_EQ(scheme != 13 ? 1 : 0, Visible(More(), MORENUMERICALPANEL_DAMPING_N)) << scheme;
    }
    Scheme(12);
    EXPECT_EQ("(EFn, EFp) coupled", Text(More(), MORENUMERICALPANEL_TITLE_FN));
    EXPECT_EQ("Enveloping iteration of the 2 Gummel iterations", Text(More(), MORENUMERICALPANEL_GUMMEL_TITLE));
}

TEST_F(MorePanel, SameParametersBoxCouplesTheColumns) {
    Scheme(11);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_SAME_FOR_ALL, 0);
    // With the box off the 0.3 stays in the electron column; the other two keep their default of
    // 0.5.
    Type(MORENUMERICALPANEL_CLAMP_N, ui::Value(0.3));
    EXPECT_EQ(0.5, Real(More(), MORENUMERICALPANEL_CLAMP_PSI));
    EXPECT_EQ(0.5, Real(More(), MORENUMERICALPANEL_CLAMP_P));

    // Three different solvers show which one gives way when the box is switched on: from 2, 1, 3
    // the electron solver takes the hole solver's 3, while the potential keeps its 2. Damping does
    // spread from the potential column, so 0.8 appears everywhere checked.
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_SOLVER_PSI, 2);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_SOLVER_N, 1);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_SOLVER_P, 3);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_DAMPING_PSI, 0.8);
    Type(MORENUMERICALPANEL_SAME_FOR_ALL, ui::Value(1));
    EXPECT_EQ(2, Int(More(), MORENUMERICALPANEL_SOLVER_PSI));
    EXPECT_EQ(3, Int(More(), MORENUMERICALPANEL_SOLVER_N));
    EXPECT_EQ(3, Int(More(), MORENUMERICALPANEL_SOLVER_P));
    EXPECT_EQ(0.8, Real(More(), MORENUMERICALPANEL_DAMPING_P));
    EXPECT_EQ(0.8, Real(More(), MORENUMERICALPANEL_COPY_DAMPING));

    // With the box on, an edit in the electron column also reaches the potential, the holes and
    // the copy field, so the potential column is not the only source.
    Type(MORENUMERICALPANEL_CLAMP_N, ui::Value(0.3));
    EXPECT_EQ(0.3, Real(More(), MORENUMERICALPANEL_CLAMP_PSI));
    EXPECT_EQ(0.3, Real(More(), MORENUMERICALPANEL_CLAMP_P));
    EXPECT_EQ(0.3, Real(More(), MORENUMERICALPANEL_COPY_CLAMP));
    Type(MORENUMERICALPANEL_SOLVER_PSI, ui::Value(3));
    EXPECT_EQ(3, Int(More(), MORENUMERICALPANEL_SOLVER_N));
    EXPECT_EQ(3, Int(More(), MORENUMERICALPANEL_SOLVER_P));
}

TEST_F(MorePanel, EquilibriumLimitNeverBelowThePotentialLimit) {
    Scheme(11);
    // The box is switched off so that the limit typed for the potential is tested apart from the
    // coupling of the columns.
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_SAME_FOR_ALL, 0);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_MAXITER_EQUILIBRIUM, 1000);
    // The potential limit of 2000 passes the equilibrium limit of 1000 and pulls it up to 2000.
    Type(MORENUMERICALPANEL_MAXITER_PSI, ui::Value(2000));
    EXPECT_EQ(2000, Int(More(), MORENUMERICALPANEL_MAXITER_EQUILIBRIUM));
    Type(MORENUMERICALPANEL_MAXITER_PSI, ui::Value(1000));
    // The rule also holds when the equilibrium limit itself is edited: 500 lies below the
    // potential limit of 1000 and is lifted to it, whereas 3000 further down is above it and
    // stays.
    Type(MORENUMERICALPANEL_MAXITER_EQUILIBRIUM, ui::Value(500));
    EXPECT_EQ(1000, Int(More(), MORENUMERICALPANEL_MAXITER_EQUILIBRIUM));
    Type(MORENUMERICALPANEL_MAXITER_EQUILIBRIUM, ui::Value(3000));
    EXPECT_EQ(3000, Int(More(), MORENUMERICALPANEL_MAXITER_EQUILIBRIUM));
}

// Accept: the shared values go back to the numerical panel's controls only; the rest is stored;
// with the references not to be changed the cell's references are reset and their controls hidden.
TEST_F(MorePanel, AcceptStoresItsOwnSettingsAndGivesTheSharedOnesBack) {
    // Both references start away from the values they are reset to (-1 and 1), so the reset can be
    // seen.
    current_cell.voltageAppliedTo = 1;
    current_cell.cellReferenceSystem = 0;
    Push(More(), MORENUMERICALPANEL_CLAMP_PSI, ui::Value(0.7));
    Push(More(), MORENUMERICALPANEL_DAMPING_N, ui::Value(0.6));
    Push(More(), MORENUMERICALPANEL_CLAMP_STEPS, ui::Value(4));
    Push(More(), MORENUMERICALPANEL_ALLOW_REFERENCE_CHANGE, ui::Value(0));
    OpenMore(MORENUMERICALPANEL_OK);
    const ConvergenceParameters& c = parameterset1.convParas;
    // The clamp of the potential is shared with the numerical panel: 0.7 goes to that panel's
    // control, while the stored setting stays 0.5 until that panel is accepted. The damping and
    // the ramp steps belong to this panel and are stored directly.
    EXPECT_EQ(0.7, Real(numericalpanelhandle, NUMERICALPANEL_CLAMP_PSI));
    EXPECT_EQ(0.5, c.clamp_psi);
    EXPECT_EQ(0.6, c.damping_n);
    EXPECT_EQ(4, c.clamp_rampsteps);
    EXPECT_EQ(0, c.changeofreferences);
    for (int ctl : {CELLPANEL_REFERENCES, CELLPANEL_VOLTAGE_APPLIED_TO, CELLPANEL_REFERENCE_SYSTEM})
        EXPECT_EQ(0, Visible(cellpanelhandle, ctl)) << ctl;
    EXPECT_EQ(-1, current_cell.voltageAppliedTo);
    EXPECT_EQ(1, current_cell.cellReferenceSystem);
    EXPECT_EQ(-1, Int(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO));
    EXPECT_EQ(1, Int(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM));

    // Allowing the change again brings the controls back but not the earlier reference: the
    // voltage stays applied to -1, not to the 1 set at the start.
    Push(More(), MORENUMERICALPANEL_ALLOW_REFERENCE_CHANGE, ui::Value(1));
    OpenMore(MORENUMERICALPANEL_OK);
    EXPECT_EQ(1, Visible(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO));
    EXPECT_EQ(-1, Int(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO));
}

TEST_F(MorePanel, CancelLeavesSettingsAndNumericalPanelAlone) {
    // A copy, not a reference, so it keeps the old values for the comparison after the cancel.
    const ConvergenceParameters before = parameterset1.convParas;
    Push(More(), MORENUMERICALPANEL_CLAMP_PSI, ui::Value(0.7));
    Push(More(), MORENUMERICALPANEL_DAMPING_N, ui::Value(0.6));
    Push(More(), MORENUMERICALPANEL_COUPLING_SCHEME, ui::Value(13));
    Push(More(), MORENUMERICALPANEL_ALLOW_REFERENCE_CHANGE, ui::Value(0));
    OpenMore(MORENUMERICALPANEL_CANCEL);
    EXPECT_TRUE(parameterset1.convParas == before);
    EXPECT_EQ(0.5, Real(numericalpanelhandle, NUMERICALPANEL_CLAMP_PSI));
    EXPECT_EQ(0.7, Real(More(), MORENUMERICALPANEL_CLAMP_PSI));  // the panel keeps the edits
    // The next opening shows the settings again, with the stored scheme.
    OpenMore(MORENUMERICALPANEL_CANCEL);
    EXPECT_EQ(11, Int(More(), MORENUMERICALPANEL_COUPLING_SCHEME));
    EXPECT_EQ(1, Visible(More(), MORENUMERICALPANEL_DAMPING_P));
    EXPECT_EQ(1.0, Real(More(), MORENUMERICALPANEL_DAMPING_N));
}

TEST_F(MorePanel, DefaultsButtonWritesTheDefaultsIntoTheControlsOnly) {
    // Gamma is changed in the settings only, so the 2.0 found in the popup at the end can be
    // traced to a reload from them.
    parameterset1.convParas.uv_gamma = 2.0;
    OpenMore(MORENUMERICALPANEL_CANCEL);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_DAMPING_N, 0.3);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_COUPLING_SCHEME, 13);
    // Backtracking and the hole solver are set because the defaults button leaves them alone: both
    // must survive it, unlike the damping and the scheme.
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_USE_BACKTRACKING, 1);
    ui::SetCtrlVal(More(), MORENUMERICALPANEL_SOLVER_P, 3);
    const ConvergenceParameters before = parameterset1.convParas;
    SetNumericalParameters2ToDefault(More(), MORENUMERICALPANEL_SET_TO_DEFAULTS, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1.0, Real(More(), MORENUMERICALPANEL_DAMPING_N));
    EXPECT_EQ(11, Int(More(), MORENUMERICALPANEL_COUPLING_SCHEME));
    EXPECT_EQ(1, Int(More(), MORENUMERICALPANEL_SAME_FOR_ALL));
    EXPECT_EQ(1, Int(More(), MORENUMERICALPANEL_USE_BACKTRACKING));
    EXPECT_EQ(3, Int(More(), MORENUMERICALPANEL_SOLVER_N));  // follows the hole solver
    EXPECT_EQ(2, Int(More(), MORENUMERICALPANEL_SOLVER_PSI));
    EXPECT_TRUE(parameterset1.convParas == before);
    EXPECT_EQ(2.0, Real(an_ap_panelhandle, AN_AP_PANEL_GAMMA));  // reloaded from the settings
}

TEST(UVChoiceSummary, TextsOfTheThreeChoices) {
    // The 9s stand for alpha and beta, which the new style does not use; neither may turn up in
    // the text. Spacing counts too: after the equals sign gamma has two blanks, alpha and beta
    // three.
    EXPECT_EQ("Choice of independent variables u and v:\n'new style'\ngamma =  2.5000", UVChoiceSummary(1, 9, 9, 2.5));
    EXPECT_EQ(
        "Choice of independent variables u and v:\n'traditional'\n"
        "alpha =   1.0000, beta =   1.0000, gamma =  1.0000",
        UVChoiceSummary(0, 1.0, 1.0, 1.0));
    EXPECT_EQ("Choice of independent variables u and v:\n'ad-hoc style'", UVChoiceSummary(2, 1, 1, 1));
    // A choice outside 0 to 2 gives a message of its own instead of one of the three styles.
    EXPECT_EQ("Choice of independent variables u and v unknown in ShowEquation_an_ap()", UVChoiceSummary(5, 1, 1, 1));
}

TEST_F(MorePanel, UVChoiceShowsTheParametersItUses) {
    const int u = an_ap_panelhandle;
    const struct {
        int choice;
        // The entries run parallel to the controls array below, so both must keep the same order.
        // Choice 0 shows its text with alpha, beta and gamma, choice 1 its text with gamma, and
        // choice 2 its text alone.
        int shown[6];  // 10, 11, 9, 7, 8, 6
    } cases[] = {{0, {1, 0, 0, 1, 1, 1}}, {1, {0, 1, 0, 0, 0, 1}}, {2, {0, 0, 1, 0, 0, 0}}};
    const int controls[6] = {AN_AP_PANEL_TRADITIONAL_TEXT,
                             AN_AP_PANEL_NEW_STYLE_TEXT,
                             AN_AP_PANEL_AD_HOC_TEXT,
                             AN_AP_PANEL_ALPHA,
                             AN_AP_PANEL_BETA,
                             AN_AP_PANEL_GAMMA};
    for (const auto& c : cases) {
        ui::SetCtrlVal(u, AN_AP_PANEL_CHOICE, c.choice);
        SelectEquation_an_and_ap(u, AN_AP_PANEL_CHOICE, ui::EVENT_COMMIT, nullptr, 0, 0);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.shown[i], Visible(u, controls[i])) << c.choice << " " << controls[i];
    }
}

TEST_F(MorePanel, UVChoiceAcceptedStoresAndSummarises) {
    const int u = an_ap_panelhandle;
    // A reference on purpose: the assignments below write the live settings, and the later
    // expectations read what the callback stored there.
    ConvergenceParameters& c = parameterset1.convParas;
    c.uv_style = 0;
    c.uv_alpha = 3.0;
    // Refreshed only: filled from the settings, visibility set, not shown.
    ShowEquation_an_ap(More(), MORENUMERICALPANEL_UV_CHOICE, ui::EVENT_COMMIT, nullptr, 0, -1);
    EXPECT_EQ(0, Int(u, AN_AP_PANEL_CHOICE));
    EXPECT_EQ(3.0, Real(u, AN_AP_PANEL_ALPHA));
    EXPECT_EQ(1, Visible(u, AN_AP_PANEL_ALPHA));
    ui::Value shown;
    ui::GetPanelAttribute(u, ui::PATTR_VISIBLE, shown);
    EXPECT_EQ(0, std::get<int>(shown));

    ShowEquation_an_ap(More(), MORENUMERICALPANEL_UV_CHOICE, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::SetCtrlVal(u, AN_AP_PANEL_CHOICE, 1);
    ui::SetCtrlVal(u, AN_AP_PANEL_GAMMA, 2.5);
    // Opening and accepting go through the same callback; the panel and control passed in tell it
    // which is meant. This call stores the popup's values and rewrites the summary on the more
    // panel.
    ShowEquation_an_ap(u, AN_AP_PANEL_OK, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1, c.uv_style);
    EXPECT_EQ(2.5, c.uv_gamma);
    EXPECT_EQ(3.0, c.uv_alpha);  // hidden, kept as the control holds it
    EXPECT_EQ("Choice of independent variables u and v:\n'new style'\ngamma =  2.5000",
              Text(More(), MORENUMERICALPANEL_UV_SUMMARY));
    // Accepting a choice also marks the convergence settings as no longer at their defaults.
    EXPECT_EQ(0, DefaultParameters.convergenceAtDefaults);
}

// A fresh program shows the default choice, 'new style'.
TEST_F(MorePanel, FreshProgramShowsTheDefaultChoice) {
    ShowEquation_an_ap(More(), MORENUMERICALPANEL_UV_CHOICE, ui::EVENT_COMMIT, nullptr, 0, -1);
    EXPECT_EQ(1, Int(an_ap_panelhandle, AN_AP_PANEL_CHOICE));
    EXPECT_EQ(0, Visible(an_ap_panelhandle, AN_AP_PANEL_ALPHA));
}

}  // namespace

namespace {

// What the more panel and the u and v popup accepted stays when the numerical panel is cancelled
// afterwards; what only the numerical panel stored (the maximum number of iterations) goes back.
TEST_F(MorePanel, AcceptedMoreSettingsOutliveACancelOfTheNumericalPanel) {
    const int n = numericalpanelhandle;
    const int u = an_ap_panelhandle;
    // Stores 500 in every limit at once, the potential's included, so the more panel opened next
    // shows 500 there too.
    Push(n, NUMERICALPANEL_MAXITER, ui::Value(500));
    Push(n, NUMERICALPANEL_MORE);
    Push(More(), MORENUMERICALPANEL_DAMPING_N, ui::Value(0.6));
    Push(More(), MORENUMERICALPANEL_UV_CHOICE);
    Push(u, AN_AP_PANEL_CHOICE, ui::Value(2));
    // Closes only the popup; the more panel beneath it is still open and takes the next press.
    Push(u, AN_AP_PANEL_OK);
    Push(More(), MORENUMERICALPANEL_OK);
    Push(n, NUMERICALPANEL_CANCEL);
    Set_Convergence_Parameters(actiepanelhandle, 128, ui::EVENT_COMMIT, nullptr, 0, 0);
    const ConvergenceParameters& c = parameterset1.convParas;
    EXPECT_EQ(0.6, c.damping_n);
    EXPECT_EQ(2, c.uv_style);
    EXPECT_EQ("Choice of independent variables u and v:\n'ad-hoc style'", Text(More(), MORENUMERICALPANEL_UV_SUMMARY));
    // The two limits part here. Both became 500, but accepting the more panel confirmed the
    // potential's, while the general limit belonged to the cancelled panel and returns to 1000.
    EXPECT_EQ(1000, c.maxiter);
    EXPECT_EQ(500, c.maxiter_psi);  // shown on the more panel and accepted there
    // Once the numerical panel is closed, no settings are kept for a cancel to go back to.
    EXPECT_EQ(nullptr, NumericalPanelCancelSettings());
}

}  // namespace
