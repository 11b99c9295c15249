/*
 * Runs the popup with the detailed convergence settings and a smaller one for the choice of the
 * variables u and v. Opening fills the controls from the numerical panel and
 * parameterset1.convParas, lets the layout callbacks run once, and then waits in an event loop for
 * OK or Cancel. Until OK, edits on the main popup live in its controls; acceptance hands the
 * shared values to the numerical panel's controls and the rest to the settings. The u and v popup
 * stores its values at its own OK. The callbacks call one another with a commit event to refresh
 * dependent controls.
 */
#include "app/more_numerical_panel.h"

#include <algorithm>
#include <string>

#include "app/numerical_panel.h"
#include "graphs/cell_picture_panel.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/ids_an_ap_panel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_morenumericalpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

using CP = ConvergenceParameters;

// The linear solver of the fully coupled iteration; the settings keep no member for it.
constexpr int COUPLED_LINEAR_SOLVER = 2;

// Values of the coupling-scheme control. GummelCouplingScheme tests them as one range from the
// first to the last, so they must stay consecutive with these two at the ends.
constexpr int SCHEME_GUMMEL_3 = 11;
constexpr int SCHEME_GUMMEL_2 = 12;
constexpr int SCHEME_COUPLED = 13;
constexpr int SCHEME_SWITCHING = 14;

// The Gummel block, one row per setting, columns potential, electrons, holes.
struct GummelRow {
    // The potential comes first because its column is the source when the same-parameters box is
    // ticked.
    int control[3];
    bool integer;
};
// The solver row must stay last: SOLVER_ROW is its index, and the copying on a tick of the box
// runs over the rows before it.
constexpr GummelRow kRows[] = {
    {{MORENUMERICALPANEL_DAMPING_PSI, MORENUMERICALPANEL_DAMPING_N, MORENUMERICALPANEL_DAMPING_P}, false},
    {{MORENUMERICALPANEL_CLAMP_PSI, MORENUMERICALPANEL_CLAMP_N, MORENUMERICALPANEL_CLAMP_P}, false},
    {{MORENUMERICALPANEL_TERMINATION_PSI, MORENUMERICALPANEL_TERMINATION_FN, MORENUMERICALPANEL_TERMINATION_FP}, false},
    {{MORENUMERICALPANEL_MAXITER_PSI, MORENUMERICALPANEL_MAXITER_N, MORENUMERICALPANEL_MAXITER_P}, true},
    {{MORENUMERICALPANEL_ACTION_PSI, MORENUMERICALPANEL_ACTION_N, MORENUMERICALPANEL_ACTION_P}, true},
    {{MORENUMERICALPANEL_SOLVER_PSI, MORENUMERICALPANEL_SOLVER_N, MORENUMERICALPANEL_SOLVER_P}, true},
};
constexpr int SOLVER_ROW = 5;

int GetInt(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}
double GetReal(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}
// The flag picks the int or the double form of the value calls, so it has to agree with the type
// of both controls.
void CopyValue(int panel, int from, int to, bool integer) {
    if (integer)
        ui::SetCtrlVal(panel, to, GetInt(panel, from));
    else
        ui::SetCtrlVal(panel, to, GetReal(panel, from));
}
void Show(int panel, std::initializer_list<int> controls, bool visible) {
    for (int c : controls) ui::SetCtrlAttribute(panel, c, ui::ATTR_VISIBLE, visible ? 1 : 0);
}

// Marks the numerical settings as changed (the set-to-defaults button is on the numerical panel).
void MarkChanged() {
    // Calls the button's callback directly with a commit event, as other code here does to reuse a
    // callback's work.
    DimSetToVELDODefaultsButton(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::EVENT_COMMIT, nullptr, 0, 0);
}

// Controls of the more panel and the settings they show and store on acceptance.
struct IntField {
    int control;
    // A pointer to member lets one table serve the filling, the acceptance and the defaults, each
    // on its own settings block.
    int CP::*member;
};
struct RealField {
    int control;
    double CP::*member;
};
// Potential, electron and hole clamps and terminations are absent here because they pass through
// kShared, by way of the numerical panel.
const RealField kStoredReals[] = {
    {MORENUMERICALPANEL_DAMPING_PSI, &CP::damping_psi},
    {MORENUMERICALPANEL_DAMPING_N, &CP::damping_n},
    {MORENUMERICALPANEL_DAMPING_P, &CP::damping_p},
    {MORENUMERICALPANEL_CLAMP_START, &CP::clamp_start},
    {MORENUMERICALPANEL_TERMINATION_FT, &CP::termination_Ft},
    {MORENUMERICALPANEL_TERMINATION_J_ABS, &CP::termination_J_abs},
    {MORENUMERICALPANEL_TERMINATION_J_REL, &CP::termination_J_rel},
    {MORENUMERICALPANEL_UNIFORMITY_J_ABS, &CP::currentcheck_abs},
    {MORENUMERICALPANEL_UNIFORMITY_J_REL, &CP::currentcheck_rel},
};
// Two limits are handled outside this table: the general one is in kShared, and the equilibrium
// one is adjusted when shown. The potential's solver is absent because no member holds it. A new
// plain integer setting needs one row here, and then also takes part in the defaults unless it is
// excluded there.
const IntField kStoredInts[] = {
    {MORENUMERICALPANEL_STEPS_BEFORE_COUPLING, &CP::maxiter_beforecoupling},
    {MORENUMERICALPANEL_MAXITER_PSI, &CP::maxiter_psi},
    {MORENUMERICALPANEL_MAXITER_N, &CP::maxiter_n},
    {MORENUMERICALPANEL_MAXITER_P, &CP::maxiter_p},
    {MORENUMERICALPANEL_MAXITER_FT, &CP::maxiter_Ft},
    {MORENUMERICALPANEL_CLAMPING_MODE, &CP::clampingmode},
    {MORENUMERICALPANEL_CLAMP_STEPS, &CP::clamp_rampsteps},
    {MORENUMERICALPANEL_ACTION_PSI, &CP::exceed_psi},
    {MORENUMERICALPANEL_ACTION_N, &CP::exceed_n},
    {MORENUMERICALPANEL_ACTION_P, &CP::exceed_p},
    {MORENUMERICALPANEL_COUPLING_SCHEME, &CP::couplingscheme},
    {MORENUMERICALPANEL_SOLVER_N, &CP::sparsesolver_n},
    {MORENUMERICALPANEL_SOLVER_P, &CP::sparsesolver_p},
    {MORENUMERICALPANEL_ALLOW_REFERENCE_CHANGE, &CP::changeofreferences},
    {MORENUMERICALPANEL_FLATBAND_WITH_DEFECT_CHARGE, &CP::flatbandwithdefectcharge},
    {MORENUMERICALPANEL_BOX_WEIGHTING, &CP::useinterfacecharge},
    {MORENUMERICALPANEL_USE_BACKTRACKING, &CP::usebacktracking},
};

// The values the more panel shares with the numerical panel: (numerical, more) control pairs.
struct Shared {
    int numerical;
    int more;
    bool integer;
};
// Copied from the numerical panel on opening and back to it on OK. Acceptance here puts them in
// that panel's controls only, not in convParas.
constexpr Shared kShared[] = {
    {NUMERICALPANEL_MAXITER, MORENUMERICALPANEL_MAXITER, true},
    {NUMERICALPANEL_CLAMP_PSI, MORENUMERICALPANEL_CLAMP_PSI, false},
    {NUMERICALPANEL_CLAMP_N, MORENUMERICALPANEL_CLAMP_N, false},
    {NUMERICALPANEL_CLAMP_P, MORENUMERICALPANEL_CLAMP_P, false},
    {NUMERICALPANEL_TERMINATION_PSI, MORENUMERICALPANEL_TERMINATION_PSI, false},
    {NUMERICALPANEL_TERMINATION_FN, MORENUMERICALPANEL_TERMINATION_FN, false},
    {NUMERICALPANEL_TERMINATION_FP, MORENUMERICALPANEL_TERMINATION_FP, false},
};

void CopyBetweenPanels(int fromPanel, int from, int toPanel, int to, bool integer) {
    if (integer)
        ui::SetCtrlVal(toPanel, to, GetInt(fromPanel, from));
    else
        ui::SetCtrlVal(toPanel, to, GetReal(fromPanel, from));
}

void FillMorePanel() {
    const int m = morenumericalpanelhandle;
    const int n = numericalpanelhandle;
    const CP& c = parameterset1.convParas;
    // Taken from the controls, not from convParas, so values edited on the numerical panel but not
    // yet accepted there are shown too.
    for (const Shared& s : kShared) CopyBetweenPanels(n, s.numerical, m, s.more, s.integer);
    // Must follow the copying above, as it reads the limit just placed on this panel. The
    // equilibrium limit is shown no lower than that limit: 100 with a stored 50 shows 100, while a
    // stored 300 stays 300.
    ui::SetCtrlVal(m, MORENUMERICALPANEL_MAXITER_EQUILIBRIUM,
                   std::max(GetInt(m, MORENUMERICALPANEL_MAXITER), c.maxiter_equilibrium));
    for (const RealField& f : kStoredReals) ui::SetCtrlVal(m, f.control, c.*f.member);
    for (const IntField& f : kStoredInts) ui::SetCtrlVal(m, f.control, c.*f.member);
}

// Reads the more panel's own settings into a settings block.
void ReadMorePanel(CP& c) {
    const int m = morenumericalpanelhandle;
    for (const RealField& f : kStoredReals) ui::GetCtrlVal(m, f.control, c.*f.member);
    for (const IntField& f : kStoredInts) ui::GetCtrlVal(m, f.control, c.*f.member);
    ui::GetCtrlVal(m, MORENUMERICALPANEL_MAXITER_EQUILIBRIUM, c.maxiter_equilibrium);
}

// Reads the popup's controls, so it has to run after the user's last edit and only for OK.
void AcceptMorePanel() {
    const int m = morenumericalpanelhandle;
    CP& c = parameterset1.convParas;
    for (const Shared& s : kShared) CopyBetweenPanels(m, s.more, numericalpanelhandle, s.numerical, s.integer);
    ReadMorePanel(c);
    // If the numerical panel keeps a second settings block, it takes the same values, so both
    // blocks agree on what was accepted here. A null pointer means there is none to update.
    if (CP* kept = NumericalPanelCancelSettings()) ReadMorePanel(*kept);

    SetVisibilityChangeOfReferences(c.changeofreferences);
    // The cell panel's reference controls have just been hidden, so the user could no longer
    // change them. The cell and the controls are therefore both put at the fixed values -1 and 1.
    if (c.changeofreferences == 0) {
        current_cell.voltageAppliedTo = -1;
        current_cell.cellReferenceSystem = 1;
        ui::SetCtrlVal(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, -1);
        ui::SetCtrlVal(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, 1);
    }
    // Drawn last, so that the picture shows the reference settings as they stand after the step
    // above.
    Calc_Graph(&current_cell, cellpanelhandle, CELLPANEL_PICTURE);
}

}  // namespace

void SetVisibilityChangeOfReferences(int visible) {
    Show(cellpanelhandle, {CELLPANEL_REFERENCES, CELLPANEL_VOLTAGE_APPLIED_TO, CELLPANEL_REFERENCE_SYSTEM},
         visible != 0);
}

// Lays out the popup for the scheme its control holds; the panel and control arguments are not
// used, so other functions can call it after setting that control.
int GummelCouplingScheme(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    MarkChanged();
    const int m = morenumericalpanelhandle;
    int scheme = GetInt(m, MORENUMERICALPANEL_COUPLING_SCHEME);
    // A value outside 11 to 14 is laid out as the scheme with three Gummel iterations; the control
    // itself keeps its value.
    if (scheme < SCHEME_GUMMEL_3 || scheme > SCHEME_SWITCHING) scheme = SCHEME_GUMMEL_3;

    const char* title = "Enveloping iteration of the 3 Gummel iterations";
    const char* box = "Use the same parameters for the 3 Gummel-iterations for psi, EFn and EFp";
    if (scheme == SCHEME_GUMMEL_2) {
        title = "Enveloping iteration of the 2 Gummel iterations";
        box = "Use the same parameters for the 2 Gummel-iterations for psi, and (EFn, EFp)";
        ui::SetCtrlVal(m, MORENUMERICALPANEL_TITLE_PSI, "electrostatic potential");
        ui::SetCtrlVal(m, MORENUMERICALPANEL_TITLE_FN, "(EFn, EFp) coupled");
    } else if (scheme == SCHEME_COUPLED) {
        title = "Iteration of the fully coupled equations";
        // The other two titles can stay as they are, because their columns are hidden further
        // down.
        ui::SetCtrlVal(m, MORENUMERICALPANEL_TITLE_PSI, "(psi, EFn, EFp) coupled");
    } else {
        // Reached for three Gummel iterations and for the switching scheme. All three titles are
        // written again, since another scheme may have changed them.
        ui::SetCtrlVal(m, MORENUMERICALPANEL_TITLE_PSI, "electrostatic potential");
        ui::SetCtrlVal(m, MORENUMERICALPANEL_TITLE_FN, "electron Fermi level");
        ui::SetCtrlVal(m, MORENUMERICALPANEL_TITLE_FP, "hole Fermi level");
    }
    ui::SetCtrlVal(m, MORENUMERICALPANEL_GUMMEL_TITLE, title);
    if (scheme != SCHEME_COUPLED) ui::SetCtrlAttribute(m, MORENUMERICALPANEL_SAME_FOR_ALL, ui::ATTR_LABEL_TEXT, box);

    Show(m, {MORENUMERICALPANEL_GUMMEL_TITLE, MORENUMERICALPANEL_MAXITER_NOTE, MORENUMERICALPANEL_MAXITER}, true);
    Show(m, {MORENUMERICALPANEL_SWITCH_NOTE, MORENUMERICALPANEL_SWITCH_UNIT, MORENUMERICALPANEL_STEPS_BEFORE_COUPLING},
         scheme == SCHEME_SWITCHING);
    Show(m, {MORENUMERICALPANEL_SAME_NOTE, MORENUMERICALPANEL_SAME_FOR_ALL}, scheme != SCHEME_COUPLED);
    // The potential's column is shown in each scheme: with the coupled equations it stands for the
    // single iteration over all three unknowns.
    Show(m,
         {MORENUMERICALPANEL_TITLE_PSI, MORENUMERICALPANEL_DAMPING_PSI, MORENUMERICALPANEL_CLAMP_PSI,
          MORENUMERICALPANEL_TERMINATION_PSI, MORENUMERICALPANEL_MAXITER_PSI, MORENUMERICALPANEL_ACTION_PSI,
          MORENUMERICALPANEL_SOLVER_PSI},
         true);
    // With two Gummel iterations this column serves electrons and holes together, which is why
    // only the coupled scheme hides it.
    Show(m,
         {MORENUMERICALPANEL_TITLE_FN, MORENUMERICALPANEL_DAMPING_N, MORENUMERICALPANEL_CLAMP_N,
          MORENUMERICALPANEL_TERMINATION_FN, MORENUMERICALPANEL_MAXITER_N, MORENUMERICALPANEL_ACTION_N,
          MORENUMERICALPANEL_SOLVER_N},
         scheme != SCHEME_COUPLED);
    Show(m,
         {MORENUMERICALPANEL_TITLE_FP, MORENUMERICALPANEL_DAMPING_P, MORENUMERICALPANEL_CLAMP_P,
          MORENUMERICALPANEL_TERMINATION_FP, MORENUMERICALPANEL_MAXITER_P, MORENUMERICALPANEL_ACTION_P,
          MORENUMERICALPANEL_SOLVER_P},
         scheme == SCHEME_GUMMEL_3 || scheme == SCHEME_SWITCHING);
    for (int c : {MORENUMERICALPANEL_COUPLED_NOTE, MORENUMERICALPANEL_COUPLED_LIMIT, MORENUMERICALPANEL_COUPLED_SOLVER,
                  MORENUMERICALPANEL_MAXITER_PSI, MORENUMERICALPANEL_ACTION_PSI, MORENUMERICALPANEL_SOLVER_PSI})
        ui::SetCtrlAttribute(m, c, ui::ATTR_DIMMED, scheme == SCHEME_COUPLED ? 1 : 0);

    // The dimmed controls cannot be edited, so they are filled from the general limit, the coupled
    // action and the fixed solver. The limit and the action are stored on OK as maxiter_psi and
    // exceed_psi, and a later change to another scheme leaves the copied values in place.
    if (scheme == SCHEME_COUPLED) {
        ui::SetCtrlVal(m, MORENUMERICALPANEL_MAXITER_PSI, GetInt(m, MORENUMERICALPANEL_MAXITER));
        ui::SetCtrlVal(m, MORENUMERICALPANEL_ACTION_PSI, GetInt(m, MORENUMERICALPANEL_COUPLED_ACTION));
        ui::SetCtrlVal(m, MORENUMERICALPANEL_SOLVER_PSI, COUPLED_LINEAR_SOLVER);
    }
    return 0;
}

// Passes an edit on to the controls that have to follow it. The control argument tells which one
// was edited, so a caller must give the right one.
int SameParametersForAllGummels(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    MarkChanged();
    const int m = morenumericalpanelhandle;
    const int scheme = GetInt(m, MORENUMERICALPANEL_COUPLING_SCHEME);
    const int same = GetInt(m, MORENUMERICALPANEL_SAME_FOR_ALL);
    // The same-parameters box is hidden in this scheme and its state is ignored; only the two
    // mirrored controls of the potential's column are kept up to date.
    if (scheme == SCHEME_COUPLED) {
        if (control == MORENUMERICALPANEL_MAXITER) CopyValue(m, control, MORENUMERICALPANEL_MAXITER_PSI, true);
        if (control == MORENUMERICALPANEL_COUPLED_ACTION) CopyValue(m, control, MORENUMERICALPANEL_ACTION_PSI, true);
    } else if (same == 1) {
        if (control == MORENUMERICALPANEL_SAME_FOR_ALL) {
            // Copies the potential's damping, clamp, termination, limit and action to the electron
            // and hole columns. The solvers are treated apart: the electrons take the hole solver,
            // and the potential keeps its own.
            for (int r = 0; r < SOLVER_ROW; ++r)
                for (int k = 1; k < 3; ++k) CopyValue(m, kRows[r].control[0], kRows[r].control[k], kRows[r].integer);
            CopyValue(m, MORENUMERICALPANEL_SOLVER_P, MORENUMERICALPANEL_SOLVER_N, true);
        } else {
            // Finds the row of the edited control and copies its value to the other two columns.
            // An edit of the electron clamp, for example, also sets the potential and hole clamps.
            // A control in none of the rows changes nothing here.
            for (const GummelRow& row : kRows) {
                const int* end = row.control + 3;
                if (std::find(row.control, end, control) == end) continue;
                for (int other : row.control)
                    if (other != control) CopyValue(m, control, other, row.integer);
            }
        }
    }
    // On an edit of either control the equilibrium limit is raised to the potential's limit if it
    // is lower: 200 against 100 gives 200. It is not lowered here, so a larger equilibrium limit
    // stays.
    if (control == MORENUMERICALPANEL_MAXITER_PSI || control == MORENUMERICALPANEL_MAXITER_EQUILIBRIUM) {
        const int limit = GetInt(m, MORENUMERICALPANEL_MAXITER_PSI);
        if (limit > GetInt(m, MORENUMERICALPANEL_MAXITER_EQUILIBRIUM))
            ui::SetCtrlVal(m, MORENUMERICALPANEL_MAXITER_EQUILIBRIUM, limit);
    }
    // Refreshed on each commit, whichever control was edited, so the copies are also right after
    // the call made on opening.
    CopyValue(m, MORENUMERICALPANEL_DAMPING_PSI, MORENUMERICALPANEL_COPY_DAMPING, false);
    CopyValue(m, MORENUMERICALPANEL_CLAMP_PSI, MORENUMERICALPANEL_COPY_CLAMP, false);
    CopyValue(m, MORENUMERICALPANEL_TERMINATION_PSI, MORENUMERICALPANEL_COPY_TERMINATION, false);
    return 0;
}

int MoreConvergenceSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int m = morenumericalpanelhandle;
    // Comes before the two calls below because they read the scheme and the column values it
    // loads.
    FillMorePanel();
    GummelCouplingScheme(m, MORENUMERICALPANEL_COUPLING_SCHEME, ui::EVENT_COMMIT, nullptr, 0, 0);
    // The box is cleared first so that the call below only refreshes dependent controls. With the
    // box still ticked from an earlier use, the stored electron and hole values would be
    // overwritten by the potential's.
    ui::SetCtrlVal(m, MORENUMERICALPANEL_SAME_FOR_ALL, 0);
    SameParametersForAllGummels(m, MORENUMERICALPANEL_SAME_FOR_ALL, ui::EVENT_COMMIT, nullptr, 0, 0);
    Show(m,
         {MORENUMERICALPANEL_TRAP_NOTE, MORENUMERICALPANEL_TRAP_NOTE2, MORENUMERICALPANEL_MAXITER_FT,
          MORENUMERICALPANEL_TERMINATION_FT},
         Generation_Mode == 0 && IPV_Mode == 1);

    ui::InstallPopup(m);
    int control = 0;
    for (;;) {
        int panel = 0;
        const int got = ui::GetUserEvent(true, panel, control);
        if (got < 0) {  // no answer can come: leave as a cancel
            control = MORENUMERICALPANEL_CANCEL;
            break;
        }
        // Control numbers count within their own panel, so the panel is tested too. Events of
        // other controls, and those of the u and v popup, leave the loop running.
        if (panel == m && (control == MORENUMERICALPANEL_OK || control == MORENUMERICALPANEL_CANCEL)) break;
    }
    // Cancel skips this step and so drops the edits held in the controls, which the next opening
    // fills afresh.
    if (control == MORENUMERICALPANEL_OK) AcceptMorePanel();
    ui::RemovePopup(m);
    return 0;
}

// Puts the defaults in the popup's controls only; they reach the settings through OK like typed
// values.
int SetNumericalParameters2ToDefault(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int m = morenumericalpanelhandle;
    const CP& d = DefaultParameters.convergence;
    // The shared controls are set one by one, since kShared pairs them with controls of the
    // numerical panel and not with settings members.
    ui::SetCtrlVal(m, MORENUMERICALPANEL_MAXITER, d.maxiter);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_MAXITER_EQUILIBRIUM, d.maxiter_equilibrium);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_PSI, d.clamp_psi);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_N, d.clamp_n);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_P, d.clamp_p);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_TERMINATION_PSI, d.termination_psi);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_TERMINATION_FN, d.termination_Fn);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_TERMINATION_FP, d.termination_Fp);
    for (const RealField& f : kStoredReals) ui::SetCtrlVal(m, f.control, d.*f.member);
    // Not reset by the defaults: the weighting, backtracking and electron solver (which follows
    // the hole solver below) controls.
    for (const IntField& f : kStoredInts)
        if (f.control != MORENUMERICALPANEL_BOX_WEIGHTING && f.control != MORENUMERICALPANEL_USE_BACKTRACKING &&
            f.control != MORENUMERICALPANEL_SOLVER_N && f.control != MORENUMERICALPANEL_SOLVER_P)
            ui::SetCtrlVal(m, f.control, d.*f.member);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_SOLVER_PSI, COUPLED_LINEAR_SOLVER);
    // The tick makes the call two lines below copy the potential's column to the other two and the
    // hole solver to the electron solver, unless the scheme is the coupled one.
    ui::SetCtrlVal(m, MORENUMERICALPANEL_SAME_FOR_ALL, 1);
    GummelCouplingScheme(m, MORENUMERICALPANEL_COUPLING_SCHEME, ui::EVENT_COMMIT, nullptr, 0, 0);
    SameParametersForAllGummels(m, MORENUMERICALPANEL_SAME_FOR_ALL, ui::EVENT_COMMIT, nullptr, 0, 0);
    // The last argument of -1 fills the u and v popup from parameterset1 without opening it.
    ShowEquation_an_ap(m, MORENUMERICALPANEL_UV_CHOICE, ui::EVENT_COMMIT, nullptr, 0, -1);
    SelectEquation_an_and_ap(an_ap_panelhandle, AN_AP_PANEL_CHOICE, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

// Names only the parameters the style uses: alpha, beta and gamma for 0, gamma for 1 and none for
// 2. In the formats, the part before "<" describes the target text, and [w8p4] asks for width 8
// with 4 decimals, so 0.5 becomes "0.5000" after two spaces.
std::string UVChoiceSummary(int choice, double alpha, double beta, double gamma) {
    std::string text;
    switch (choice) {
        case 0:
            ui::Fmt(text,
                    "%s<Choice of independent variables u and v:\n'traditional'\n"
                    "alpha = %f[w8p4], beta = %f[w8p4], gamma =%f[w8p4]",
                    alpha, beta, gamma);
            break;
        case 1:
            ui::Fmt(text, "%s<Choice of independent variables u and v:\n'new style'\ngamma =%f[w8p4]", gamma);
            break;
        case 2: text = "Choice of independent variables u and v:\n'ad-hoc style'"; break;
        default: text = "Choice of independent variables u and v unknown in ShowEquation_an_ap()"; break;
    }
    return text;
}

// Shows the text and parameter fields that belong to the chosen style. A choice outside 0 to 2
// leaves the visible controls as they were, though the settings are already marked as changed.
int SelectEquation_an_and_ap(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != an_ap_panelhandle) return 0;
    MarkChanged();
    const int choice = GetInt(panel, AN_AP_PANEL_CHOICE);
    if (choice < 0 || choice > 2) return 0;
    Show(panel, {AN_AP_PANEL_TRADITIONAL_TEXT, AN_AP_PANEL_ALPHA, AN_AP_PANEL_BETA}, choice == 0);
    Show(panel, {AN_AP_PANEL_NEW_STYLE_TEXT}, choice == 1);
    Show(panel, {AN_AP_PANEL_AD_HOC_TEXT}, choice == 2);
    Show(panel, {AN_AP_PANEL_GAMMA}, choice != 2);
    return 0;
}

// Serves two buttons, told apart by panel and control: the one on the main popup loads and opens
// the u and v popup, and the OK of that popup stores its values.
int ShowEquation_an_ap(int panel, int control, int event, void*, int, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int u = an_ap_panelhandle;
    CP& c = parameterset1.convParas;
    if (panel == morenumericalpanelhandle && control == MORENUMERICALPANEL_UV_CHOICE) {
        ui::SetCtrlVal(u, AN_AP_PANEL_ALPHA, c.uv_alpha);
        ui::SetCtrlVal(u, AN_AP_PANEL_BETA, c.uv_beta);
        ui::SetCtrlVal(u, AN_AP_PANEL_GAMMA, c.uv_gamma);
        ui::SetCtrlVal(u, AN_AP_PANEL_CHOICE, c.uv_style);
        SelectEquation_an_and_ap(u, AN_AP_PANEL_CHOICE, ui::EVENT_COMMIT, nullptr, 0, 0);
        // A last argument of 0 opens the popup; another value stops after the controls have been
        // filled.
        if (eventData2 == 0) ui::InstallPopup(u);
    } else if (panel == u && control == AN_AP_PANEL_OK) {
        // These go straight into parameterset1, so a later Cancel on the main popup does not take
        // them back.
        ui::GetCtrlVal(u, AN_AP_PANEL_ALPHA, c.uv_alpha);
        ui::GetCtrlVal(u, AN_AP_PANEL_BETA, c.uv_beta);
        ui::GetCtrlVal(u, AN_AP_PANEL_GAMMA, c.uv_gamma);
        ui::GetCtrlVal(u, AN_AP_PANEL_CHOICE, c.uv_style);
        // The second settings block gets the same four values, as AcceptMorePanel does for the
        // other settings.
        if (CP* kept = NumericalPanelCancelSettings()) {
            kept->uv_alpha = c.uv_alpha;
            kept->uv_beta = c.uv_beta;
            kept->uv_gamma = c.uv_gamma;
            kept->uv_style = c.uv_style;
        }
        // Made from the values just stored, so the summary must follow the reading of the
        // controls.
        ui::ResetTextBox(morenumericalpanelhandle, MORENUMERICALPANEL_UV_SUMMARY,
                         UVChoiceSummary(c.uv_style, c.uv_alpha, c.uv_beta, c.uv_gamma));
        ui::RemovePopup(u);
    }
    return 0;
}

void RegisterMoreNumericalPanelCallbacks() {
    ui::RegisterControlCallback("MoreConvergenceSettings", MoreConvergenceSettings);
    ui::RegisterControlCallback("GummelCouplingScheme", GummelCouplingScheme);
    ui::RegisterControlCallback("SameParametersForAllGummels", SameParametersForAllGummels);
    ui::RegisterControlCallback("SetNumericalParameters2ToDefault", SetNumericalParameters2ToDefault);
    ui::RegisterControlCallback("SelectEquation_an_and_ap", SelectEquation_an_and_ap);
    ui::RegisterControlCallback("ShowEquation_an_ap", ShowEquation_an_ap);
}
