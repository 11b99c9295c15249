/*
 * Moves the convergence settings and the QE probe light between the program's global records and
 * the controls of a modal popup. UpdateNumericalPanels copies records to controls and
 * AcceptNumericalPanel copies them back, both through the same tables that pair a control with a
 * settings member. Set_Convergence_Parameters takes a snapshot, fills the panel, waits for OK or
 * Cancel, then either accepts the controls or restores the snapshot. The snapshot is needed
 * because some control callbacks write into parameterset1 while the popup is still open. Those
 * callbacks also clear the at-default flags without comparing anything, so the real comparison has
 * to run after them.
 */
#include "app/numerical_panel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/diagnostics_panel.h"
#include "editor/cell_edit.h"
#include "editor/tunnelling_switches.h"
#include "model/cell.h"
#include "model/generation_parameters.h"
#include "model/ids_morenumericalpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

// Exact comparison, field by field, that stops at the first difference. A field of
// NWAnalysisSettings that is not named here can change without affecting the at-default flags.
bool NWSettingsEqualDefaults(const NWAnalysisSettings& nw) {
    const NWAnalysisSettings& d = DefaultParameters.nw;
    return nw.side == d.side && nw.layer == d.layer && nw.points == d.points && nw.order_middle == d.order_middle &&
           nw.order_edge == d.order_edge && nw.defect == d.defect && nw.level == d.level && nw.ehType == d.ehType &&
           nw.constant_epsilon == d.constant_epsilon && nw.epsilonMode == d.epsilonMode;
}

// The three flags start at 1 and a mismatch can only clear them, so the two comparisons stay
// independent. If only an N(W) setting differs, the result is convergenceAtDefaults 1,
// nwAtDefaults 0 and allAtDefaults 0, and the button remains dimmed because it depends on the
// numerical part alone.
void CheckNumericalParametersWithDefaultValues(const ConvergenceParameters& block,
                                               const GenerationParameters& generation) {
    DefaultParametersRecord& d = DefaultParameters;
    d.allAtDefaults = 1;
    d.nwAtDefaults = 1;
    d.convergenceAtDefaults = 1;
    const bool numericalEqual = generation.incidentpower == d.incidentpower &&
                                generation.numberofphotons == d.numberofphotons && generation.QEmode == d.QEmode &&
                                block == d.convergence;
    if (numericalEqual) {
        ui::SetCtrlAttribute(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 1);
    } else {
        d.convergenceAtDefaults = 0;
        d.allAtDefaults = 0;
        ui::SetCtrlAttribute(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 0);
    }
    if (!NWSettingsEqualDefaults(NW)) {
        d.allAtDefaults = 0;
        d.nwAtDefaults = 0;
    }
}

// Clears the flags on the strength of the commit alone, without looking at the values. Typing a
// default value back in therefore leaves the button enabled until
// CheckNumericalParametersWithDefaultValues runs again. The button is looked up on the panel
// passed in, so callers have to pass the numerical panel. The N(W) flag is left as it is.
int DimSetToVELDODefaultsButton(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    DefaultParameters.convergenceAtDefaults = 0;
    DefaultParameters.allAtDefaults = 0;
    ui::SetCtrlAttribute(panel, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 0);
    return 0;
}

int ToggleRecalculateMesh(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    DimSetToVELDODefaultsButton(panel, control, event, nullptr, 0, 0);
    int adaptive = 0;
    ui::GetCtrlVal(panel, control, adaptive);
    // Stored at once instead of on OK, which is one reason why Cancel needs the snapshot of the
    // whole block.
    parameterset1.convParas.recalculate_mesh = adaptive;
    // The switch value is used as a number: 1 gives a dimmed state of 0 and enables the controls,
    // 0 gives 1 and dims them.
    for (int c : {NUMERICALPANEL_MAX_MESH_CHANGES, NUMERICALPANEL_MAX_RATIO, NUMERICALPANEL_MIN_RATIO,
                  NUMERICALPANEL_GENERATION_LIMIT, NUMERICALPANEL_RECOMBINATION_LIMIT})
        ui::SetCtrlAttribute(panel, c, ui::ATTR_DIMMED, 1 - adaptive);
    return 0;
}

namespace {

// The metastable clamp's switch: marks the settings as changed and dims the clamp (control 47)
// while the switch is off.
int dimundimmetaclamping(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    DimSetToVELDODefaultsButton(panel, control, event, nullptr, 0, 0);
    int on = 0;
    // Only the dimming follows the switch here; its value reaches the settings when the panel is
    // accepted, through kSwitchFields.
    ui::GetCtrlVal(panel, NUMERICALPANEL_USE_META_CLAMPING, on);
    ui::SetCtrlAttribute(panel, NUMERICALPANEL_CLAMP_META, ui::ATTR_DIMMED, on == 1 ? 0 : 1);
    return 0;
}

// A control of the numerical panel and the member of the settings it shows.
struct IntField {
    // The id is paired with a pointer to member, so one loop can serve both directions: SetCtrlVal
    // shows c.*member and GetCtrlVal stores into it. Adding a row to a table makes the control
    // both shown and accepted.
    int control;
    int ConvergenceParameters::*member;
};
// Same pairing for settings of type double; the separate type keeps the value's type matched to
// the control call.
struct RealField {
    int control;
    double ConvergenceParameters::*member;
};
using CP = ConvergenceParameters;

// Written by the refresh and read by the acceptance (the acceptance reads the tunnel paths, the
// number of levels and the mesh settings in its own order).
const RealField kRealFields[] = {
    {NUMERICALPANEL_CLAMP_PSI, &CP::clamp_psi},
    {NUMERICALPANEL_CLAMP_N, &CP::clamp_n},
    {NUMERICALPANEL_CLAMP_P, &CP::clamp_p},
    {NUMERICALPANEL_TERMINATION_PSI, &CP::termination_psi},
    {NUMERICALPANEL_TERMINATION_FN, &CP::termination_Fn},
    {NUMERICALPANEL_TERMINATION_FP, &CP::termination_Fp},
    {NUMERICALPANEL_TERMINATION_META, &CP::termination_Meta_full},
    {NUMERICALPANEL_CLAMP_META, &CP::clamp_meta},
};
// Integer settings that have to be transferred before the tunnel path step that follows them:
// CheckTunnelingInAllLayers on acceptance, DimUndimAllowedTunnelPaths on refresh.
const IntField kSwitchFields[] = {
    {NUMERICALPANEL_USE_META_CLAMPING, &CP::usemetaclamping},
    {NUMERICALPANEL_MAXITER_META, &CP::maxmetaiter_full},
    {NUMERICALPANEL_TUNNEL_MASS, &CP::TunnelMassChoice},
    {NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO, &CP::allowedtunnelpaths},
    {NUMERICALPANEL_TUNNEL_BTOB, &CP::TunnelBtoB_allowed},
    {NUMERICALPANEL_TUNNEL_IFACE, &CP::Tunneliface_allowed},
    {NUMERICALPANEL_TUNNEL_CONTACT, &CP::Tunnelcontact_allowed},
    {NUMERICALPANEL_TUNNEL_INTRABAND, &CP::Tunnelintraband_allowed},
};
// Transferred after the tunnel path step and the number of levels, in both directions.
const RealField kLaterRealFields[] = {
    {NUMERICALPANEL_WIDTH_TAIL, &CP::widthtail},
    {NUMERICALPANEL_WIDTH_GAUSS, &CP::widthgauss},
    {NUMERICALPANEL_RECORD_VMAX, &CP::maxrecordvoltage},
    {NUMERICALPANEL_RECORD_DV_MIN, &CP::minrecordvoltagestep},
    {NUMERICALPANEL_TUNNEL_ENERGY_LIMIT, &CP::tunnelenergylimit},
    {NUMERICALPANEL_MAX_RATIO, &CP::max_ratio},
    {NUMERICALPANEL_MIN_RATIO, &CP::min_ratio},
    {NUMERICALPANEL_GENERATION_LIMIT, &CP::generation_limit},
    {NUMERICALPANEL_RECOMBINATION_LIMIT, &CP::recombination_limit},
};
// The mesh switch in this table must be on the panel before UpdateNumericalPanels calls
// ToggleRecalculateMesh, which reads the control and stores what it finds.
const IntField kLaterIntFields[] = {
    {NUMERICALPANEL_PREVIOUS_WORKPOINT, &CP::allowpreviousworkpoint},
    {NUMERICALPANEL_RECALCULATE_MESH, &CP::recalculate_mesh},
    {NUMERICALPANEL_MESH_AT_GENERATION_POINTS, &CP::meshatgenerationpoints},
    {NUMERICALPANEL_MAX_MESH_CHANGES, &CP::maxmeshchanges},
};

// Reads the panel into the settings (OK of the panel).
void AcceptNumericalPanel() {
    const int n = numericalpanelhandle;
    // A reference to the live settings, so each read below takes effect immediately and the later
    // steps see the new values.
    CP& c = parameterset1.convParas;
    GenerationParameters& g = generatieparameters;
    ui::GetCtrlVal(n, NUMERICALPANEL_MAXITER, c.maxiter);
    ui::GetCtrlVal(n, NUMERICALPANEL_QE_MODE, g.QEmode);
    ui::GetCtrlVal(n, NUMERICALPANEL_QE_PHOTONS, g.numberofphotons);
    ui::GetCtrlVal(n, NUMERICALPANEL_QE_POWER, g.incidentpower);
    // The panel shows the photon number times 1e-4 and the power times 0.1, and these factors undo
    // that. A stored power of 50 is shown as 5 and comes back as 50. A change to either factor
    // needs its inverse changed in UpdateNumericalPanels.
    g.numberofphotons *= 10000.0;
    g.incidentpower *= 10.0;
    for (const RealField& f : kRealFields) ui::GetCtrlVal(n, f.control, c.*f.member);
    for (const IntField& f : kSwitchFields) ui::GetCtrlVal(n, f.control, c.*f.member);
    CheckTunnelingInAllLayers(n, NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO, ui::EVENT_COMMIT, nullptr, 0, 0);

    int levels = 0;
    // Read into a local first, so that c.defectdiscretisations only receives a number already held
    // within the limits.
    ui::GetCtrlVal(n, NUMERICALPANEL_DISCRETISATIONS, levels);
    for (const RealField& f : kLaterRealFields) ui::GetCtrlVal(n, f.control, c.*f.member);
    for (const IntField& f : kLaterIntFields) ui::GetCtrlVal(n, f.control, c.*f.member);

    // The more panel has its own controls for these shared values, which are brought into line
    // with what was just accepted. The clamping mode, start and steps are not read from the
    // numerical panel; they are shown as currently stored.
    const int m = morenumericalpanelhandle;
    ui::SetCtrlVal(m, MORENUMERICALPANEL_MAXITER, c.maxiter);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_PSI, c.clamp_psi);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_N, c.clamp_n);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_P, c.clamp_p);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMPING_MODE, c.clampingmode);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_START, c.clamp_start);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_CLAMP_STEPS, c.clamp_rampsteps);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_TERMINATION_PSI, c.termination_psi);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_TERMINATION_FN, c.termination_Fn);
    ui::SetCtrlVal(m, MORENUMERICALPANEL_TERMINATION_FP, c.termination_Fp);
    // One control supplies the limit for all of these: an entry of 200 gives the equilibrium,
    // potential, n and p iterations 200 each.
    c.maxiter_equilibrium = c.maxiter;
    c.maxiter_psi = c.maxiter;
    c.maxiter_n = c.maxiter;
    c.maxiter_p = c.maxiter;

    // Out-of-range entries are reported and moved to the nearest limit instead of being refused:
    // 150 becomes 100 and 0 becomes 1.
    if (levels > MAX_DEFECT_DISCRETISATIONS) {
        std::string text;
        ui::Fmt(text, "The maximum number of discretisationlevels for distributed defects is limited to %i levels.",
                MAX_DEFECT_DISCRETISATIONS);
        ui::MessagePopup("Warning", text);
        levels = MAX_DEFECT_DISCRETISATIONS;
    } else if (levels < MIN_DEFECT_DISCRETISATIONS) {
        ui::MessagePopup("Warning", TOO_FEW_DEFECT_DISCRETISATIONS);
        levels = MIN_DEFECT_DISCRETISATIONS;
    }
    c.defectdiscretisations = levels;
    // Runs once the last setting, the number of levels, is stored; any earlier and the flags would
    // describe a mixture of old and new values.
    CheckNumericalParametersWithDefaultValues(c, generatieparameters);
    prepare_celldef_panel(&current_cell);
}

}  // namespace

int ToggleQECalculationModel(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != numericalpanelhandle || control != NUMERICALPANEL_QE_MODE) return 0;
    DimSetToVELDODefaultsButton(panel, control, event, nullptr, 0, 0);
    int mode = 0;
    ui::GetCtrlVal(panel, control, mode);
    // Any other mode leaves the dimming unchanged. In mode 1 photons is 0, so the power field and
    // its unit are dimmed and the photon field is enabled; in mode 0 it is the other way round.
    if (mode != 0 && mode != 1) return 0;
    const int photons = mode == 1 ? 0 : 1;  // dimmed state of the photon controls
    ui::SetCtrlAttribute(panel, NUMERICALPANEL_QE_POWER, ui::ATTR_DIMMED, 1 - photons);
    ui::SetCtrlAttribute(panel, NUMERICALPANEL_QE_POWER_UNIT, ui::ATTR_DIMMED, 1 - photons);
    ui::SetCtrlAttribute(panel, NUMERICALPANEL_QE_PHOTONS, ui::ATTR_DIMMED, photons);
    ui::SetCtrlAttribute(panel, NUMERICALPANEL_QE_PHOTONS_UNIT, ui::ATTR_DIMMED, photons);
    return 0;
}

void UpdateNumericalPanels() {
    const int n = numericalpanelhandle;
    const CP& c = parameterset1.convParas;
    const GenerationParameters& g = generatieparameters;
    ui::SetCtrlVal(n, NUMERICALPANEL_QE_MODE, g.QEmode);
    ui::SetCtrlVal(n, NUMERICALPANEL_QE_PHOTONS, g.numberofphotons * 1e-4);
    ui::SetCtrlVal(n, NUMERICALPANEL_QE_POWER, g.incidentpower * 0.1);
    // Reads the mode back from its control, so the control must have been written first.
    ToggleQECalculationModel(n, NUMERICALPANEL_QE_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);

    ui::SetCtrlVal(n, NUMERICALPANEL_MAXITER, c.maxiter);
    for (const RealField& f : kRealFields) ui::SetCtrlVal(n, f.control, c.*f.member);
    for (const IntField& f : kSwitchFields) ui::SetCtrlVal(n, f.control, c.*f.member);
    ui::SetCtrlVal(n, NUMERICALPANEL_DISCRETISATIONS, c.defectdiscretisations);
    DimUndimAllowedTunnelPaths(c.allowedtunnelpaths);
    for (const RealField& f : kLaterRealFields) ui::SetCtrlVal(n, f.control, c.*f.member);
    for (const IntField& f : kLaterIntFields) ui::SetCtrlVal(n, f.control, c.*f.member);

    // This callback and the next are called as if the user had committed the switches, to reuse
    // their dimming. Both read the controls filled above, and the mesh switch is stored back with
    // the value it already had.
    ToggleRecalculateMesh(n, NUMERICALPANEL_RECALCULATE_MESH, ui::EVENT_COMMIT, nullptr, 0, 0);
    dimundimmetaclamping(n, NUMERICALPANEL_USE_META_CLAMPING, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Has to come last: the three callbacks called above each clear the at-default flags and
    // enable the button, and this comparison puts both right.
    CheckNumericalParametersWithDefaultValues(parameterset1.convParas, generatieparameters);
}

namespace {
// While the panel is open: the settings that Cancel puts back.
CP* cancelSettings = nullptr;
}  // namespace

// The pointer leads to a local variable of Set_Convergence_Parameters, so callers must test for
// null and must not keep it after the panel closes.
ConvergenceParameters* NumericalPanelCancelSettings() { return cancelSettings; }

int Set_Convergence_Parameters(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // What Cancel puts back: the callbacks of the panel's controls store some settings at once.
    CP settings = parameterset1.convParas;
    // Published before the popup opens, so that settings accepted in another panel meanwhile can
    // be written into the snapshot too and survive a Cancel here.
    cancelSettings = &settings;
    // The QE probe light is kept in generatieparameters, outside the convergence block, and needs
    // its own copies.
    const int qeMode = generatieparameters.QEmode;
    const double photons = generatieparameters.numberofphotons;
    const double power = generatieparameters.incidentpower;

    UpdateNumericalPanels();
    ui::InstallPopup(numericalpanelhandle);
    int control = 0;
    for (;;) {
        int panel = 0;
        const int got = ui::GetUserEvent(true, panel, control);
        if (got < 0) control = NUMERICALPANEL_CANCEL;  // no answer can come: leave as a cancel
        if (control == NUMERICALPANEL_OK || control == NUMERICALPANEL_CANCEL) break;
    }
    if (control == NUMERICALPANEL_CANCEL) {
        // Copies the snapshot as it is now, including anything written through
        // NumericalPanelCancelSettings since the panel opened.
        parameterset1.convParas = settings;
        generatieparameters.QEmode = qeMode;
        generatieparameters.numberofphotons = photons;
        generatieparameters.incidentpower = power;
        // The refresh follows the restore, so the controls, the dimming and the at-default flags
        // match the restored values the next time they are used.
        UpdateNumericalPanels();
    } else {
        AcceptNumericalPanel();
    }
    // Cleared before returning, because settings goes out of scope with this function.
    cancelSettings = nullptr;
    ui::RemovePopup(numericalpanelhandle);
    return 0;
}

int SetAllNumericalParametersToVELDODefaults(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Changes the live block and not the snapshot, so Cancel still brings back the values from
    // before the button was pressed.
    InitialiseConvergenceParameters(parameterset1.convParas);
    UpdateNumericalPanels();
    ui::SetCtrlAttribute(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 1);
    return 0;
}

int SetNumberOfIterations(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    DimSetToVELDODefaultsButton(panel, control, event, nullptr, 0, 0);
    int maxiter = 0;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_MAXITER, maxiter);
    // Written straight into the live settings, including maxiter_beforecoupling, which
    // AcceptNumericalPanel does not set. Cancel undoes all of it through the snapshot.
    CP& c = parameterset1.convParas;
    c.maxiter = maxiter;
    c.maxiter_beforecoupling = maxiter;
    c.maxiter_equilibrium = maxiter;
    c.maxiter_psi = maxiter;
    c.maxiter_n = maxiter;
    c.maxiter_p = maxiter;
    return 0;
}

int GovernMaxMinMesh(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) return DimSetToVELDODefaultsButton(panel, control, event, nullptr, 0, 0);
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    double maxRatio = 0.0, minRatio = 0.0;
    ui::GetCtrlVal(panel, NUMERICALPANEL_MAX_RATIO, maxRatio);
    ui::GetCtrlVal(panel, NUMERICALPANEL_MIN_RATIO, minRatio);
    // Swapping before clamping keeps the pair in order. With a minimum of 1.5 and a maximum of 1.2
    // the swap gives 1.2 and 1.5, both within range; clamping alone would give a minimum of 1.3
    // above a maximum of 1.2. Once ordered, the limits cannot reverse the pair: 1.05 for both
    // becomes 1.05 and 1.1.
    if (minRatio > maxRatio) std::swap(minRatio, maxRatio);
    maxRatio = std::clamp(maxRatio, MESH_MAX_RATIO_LOWEST, MESH_MAX_RATIO_HIGHEST);
    minRatio = std::clamp(minRatio, MESH_MIN_RATIO_LOWEST, MESH_MIN_RATIO_HIGHEST);
    ui::SetCtrlVal(panel, NUMERICALPANEL_MAX_RATIO, maxRatio);
    ui::SetCtrlVal(panel, NUMERICALPANEL_MIN_RATIO, minRatio);
    return 0;
}

// The strings are the lookup keys, so renaming a function here must leave its string as the panel
// resource spells it. Handlers defined elsewhere are bound here as well, because controls of this
// panel use them.
void RegisterNumericalPanelCallbacks() {
    ui::RegisterControlCallback("ToggleQECalculationModel", ToggleQECalculationModel);
    ui::RegisterControlCallback("Set_Convergence_Parameters", Set_Convergence_Parameters);
    ui::RegisterControlCallback("SetAllNumericalParametersToVELDODefaults", SetAllNumericalParametersToVELDODefaults);
    ui::RegisterControlCallback("SetNumberOfIterations", SetNumberOfIterations);
    ui::RegisterControlCallback("dimundimmetaclamping", dimundimmetaclamping);
    ui::RegisterControlCallback("CheckTunnelingInAllLayers", CheckTunnelingInAllLayers);
    // Hands over the function that marks the settings as changed, so that a commit of the tunnel
    // paths can enable the set-to-defaults button as the other controls do.
    SetTunnelPathsCommitHook(DimSetToVELDODefaultsButton);
    ui::RegisterControlCallback("CDiagnostics", CDiagnostics);
    ui::RegisterControlCallback("DimSetToVELDODefaultsButton", DimSetToVELDODefaultsButton);
    ui::RegisterControlCallback("ToggleRecalculateMesh", ToggleRecalculateMesh);
    ui::RegisterControlCallback("GovernMaxMinMesh", GovernMaxMinMesh);
}
