/*
 * Edits a bulk defect that has several energy levels, one row of controls per level.
 * `current_defect` is the working copy behind the panel: loading copies it into the controls,
 * edits to kinds and energies go straight back into it, and accepting checks the levels, stores
 * the remaining controls and returns to the single-defect panel. The levels share one density
 * profile, held in `CurrentNtProfile` while the panel is open. The number of levels is read from
 * entry 0 but written to every entry, so code that changes it must update them all and then reload
 * the panel.
 */
#include <algorithm>
#include <string>

#include "editor/control_maps.h"
#include "editor/defect_edit.h"
#include "editor/defect_panels.h"
#include "editor/panel_controls.h"
#include "model/edit_buffers.h"
#include "model/ids_defectdefpanel.h"
#include "model/ids_editmenu2panel.h"
#include "model/ids_multileveldefpanel.h"
#include "model/panels.h"
#include "model/profile.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

using panelctl::Dim;
using panelctl::Double;
using panelctl::Int;
using panelctl::Show;

// Clamped because it indexes `temppaneltype`; a layer number outside the table ends up on the
// nearest valid entry.
int LayerIndex() { return std::clamp(current_layer.layernumber, 0, MAX_NUM_LAYERS - 1); }
int DefectIndex() { return std::clamp(current_defect[0].defectnumber, 0, MAX_NUM_DEFECTS - 1); }
// May equal MAX_NUM_LEVELS, so it is a valid loop bound but not always a valid row index.
int LevelCount() { return std::clamp(current_defect[0].numberoflevels, 0, MAX_NUM_LEVELS); }
std::size_t Z(int i) { return static_cast<std::size_t>(i); }

// Applies to the controls from kind to text, so those role numbers must stay consecutive. The
// insert button has its own rule in refresh_multideflev_panel.
void ShowRow(int row, bool visible, bool enabled, bool ringEnabled) {
    const int m = multileveldefpanelhandle;
    for (int k = LEVELPROP_KIND; k <= LEVELPROP_TEXT; ++k) {
        Show(m, groupLevelProps[row][k], visible);
        Dim(m, groupLevelProps[row][k], !enabled);
    }
    // Set after the loop, which has just dimmed or freed the kind ring by `enabled` alone; a
    // usable row can still have a fixed kind.
    Dim(m, groupLevelProps[row][LEVELPROP_KIND], !(enabled && ringEnabled));
}

}  // namespace

// Keeps the energy settings that both panels show equal; the correlation and degeneracy controls
// are set on the multilevel panel alone. `e` is passed by value, so it stays unchanged when
// ToggleECorr writes into `current_defect`, where the caller's distribution lives.
void SetEnergyPropertiesOnPanels(EnergyDistribution e, int correlationSwitch, int degeneracySwitch) {
    const int m = multileveldefpanelhandle, b = defectdefpanelhandle;
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION, e.type);
    ui::SetCtrlVal(b, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, e.type);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_ENERGY_REFERENCE, e.reference);
    ui::SetCtrlVal(b, DEFECTDEFPANEL_ENERGY_REFERENCE, e.reference);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_EKAR, e.Ekar);
    ui::SetCtrlVal(b, DEFECTDEFPANEL_EKAR, e.Ekar);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_ECOR, e.Ecor);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_ECOR_SWITCH, correlationSwitch == 1 ? 1 : 0);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_DEGENERACY, degeneracySwitch);
    // Comes after the switch is set, because ToggleECorr reads it from the panel. Being a commit,
    // it sets the dimming and `useEcor` but does not reach the correlation rule, so loading a
    // defect does not move its energies.
    ToggleECorr(m, MULTILEVELDEFPANEL_ECOR_SWITCH, ui::EVENT_COMMIT, nullptr, 0, 0);
}

// The fill goes first and shows the type stored in `current_defect`, whereas the refresh reads the
// type from the single-defect panel. Callers must therefore have both in step, as changeDefectType
// does by copying the type across beforehand.
void prepare_multideflev_panel() {
    fillin_multideflev_panel();
    refresh_multideflev_panel();
}

void fillin_multideflev_panel() {
    const int m = multileveldefpanelhandle;
    const int type = current_defect[0].defecttype;
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_DEFECT_TYPE, type);
    // Runs before the rows are filled, since they show each level's `aard`.
    DetermineLevelAards(current_defect, type);
    const int n = LevelCount();
    for (int r = 0; r < MAX_NUM_LEVELS; ++r) {
        if (r < n) {
            update_defectlevel_text(r);
            ui::SetCtrlVal(m, groupLevelProps[r][LEVELPROP_KIND], current_defect[Z(r)].aard);
            ui::SetCtrlVal(m, groupLevelProps[r][LEVELPROP_ENERGY], current_defect[Z(r)].energydistribution.Et);
        } else {
            // Rows past the last level are zeroed, not merely dimmed: saveMultipanelToDefect reads
            // every row, and old values would otherwise be stored in unused entries.
            ui::SetCtrlVal(m, groupLevelProps[r][LEVELPROP_KIND], 0);
            ui::SetCtrlVal(m, groupLevelProps[r][LEVELPROP_ENERGY], 0.0);
            ui::ResetTextBox(m, groupLevelProps[r][LEVELPROP_TEXT], "");
        }
    }
    // Entry 0 supplies the profile for the whole defect; editing goes on in the copy until
    // saveMultipanelToDefect hands it to every level.
    CopyProfile(CurrentNtProfile, current_defect[0].Nt, 1.0);
    SetProfileScaleParameters(CurrentNtProfile);
    const EnergyDistribution& e = current_defect[0].energydistribution;
    SetEnergyPropertiesOnPanels(e, e.useEcor, e.degeneracyOne);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_NT_LAW, CurrentNtProfile.law);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_NT_MODE, CurrentNtProfile.dependence);
    SetNtGradingMode(m, MULTILEVELDEFPANEL_NT_MODE, ui::EVENT_COMMIT, nullptr, 0, -1);
}

// Decides which rows can be seen and used from the defect type and the level count, without
// loading any values.
void refresh_multideflev_panel() {
    const int m = multileveldefpanelhandle;
    int type = 0;
    ui::GetCtrlVal(defectdefpanelhandle, DEFECTDEFPANEL_DEFECT_TYPE, type);
    // A single-level type leaves the panel untouched. The test relies on the multilevel types
    // being numbered without gaps from double acceptor to custom.
    if (type < DEFTYPE_DOUBLEACCEPTOR || type > DEFTYPE_CUSTOMMULTILEVEL) return;
    const int n = LevelCount();
    const int d = current_defect[0].defectnumber + 1;
    std::string title;
    switch (type) {
        case DEFTYPE_DOUBLEACCEPTOR:
            title = ui::Format("%s<Defect %i of %s is a Double Acceptor (-2/-/0)", d, current_layer.name);
            break;
        case DEFTYPE_DOUBLEDONOR:
            title = ui::Format("%s<Defect %i of %s is a Double Donor (0/+/2+)", d, current_layer.name);
            break;
        case DEFTYPE_AMPHOTERIC:
            title = ui::Format("%s<Defect %i of %s is an Amphoteric Defect (-/0/+)", d, current_layer.name);
            break;
        default: title = ui::Format("%s<Defect %i of %s has %i energylevels", d, current_layer.name, n); break;
    }
    Dim(m, MULTILEVELDEFPANEL_ECOR_SWITCH, false);
    const bool custom = type == DEFTYPE_CUSTOMMULTILEVEL;
    // The fixed types have two levels whose kinds follow from the type, so their kind rings are
    // dimmed. A custom defect shows four rows and enables those in use: with n = 2, rows 0 and 1
    // are usable while rows 2 and 3 are visible but dimmed.
    ShowRow(0, true, true, custom);
    ShowRow(1, true, !custom || n > 1, custom);
    ShowRow(2, custom, custom && n > 2, custom);
    ShowRow(3, custom, custom && n > 3, custom);
    // A new level can go before an existing one or directly after the last, never leaving a gap: n
    // = 1 offers rows 0 and 1, n = 2 offers rows 0 to 2. A full defect offers none.
    const bool insertShown[MAX_NUM_LEVELS] = {custom, custom, custom && n > 1, custom && n > 2};
    for (int r = 0; r < MAX_NUM_LEVELS; ++r)
        Show(m, groupLevelProps[r][LEVELPROP_INSERT], insertShown[r] && n < MAX_NUM_LEVELS);
    ui::SetCtrlVal(m, MULTILEVELDEFPANEL_TITLE, title);
    EnergyDistrCallBack(m, MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
}

// Rewrites the summary of one level from `current_defect`; a row outside the table is ignored.
void update_defectlevel_text(int row) {
    if (row < 0 || row >= MAX_NUM_LEVELS) return;
    const int m = multileveldefpanelhandle, text = groupLevelProps[row][LEVELPROP_TEXT];
    const BulkRecombinationParameters& level = current_defect[Z(row)];
    // The lines below are inserted, not replaced, so without this reset the old text would remain
    // under the new.
    ui::ResetTextBox(m, text, "");
    // \xB2 is the superscript two in Latin-1. It has to end the literal, because a hex escape also
    // swallows any hex digit that follows it.
    ui::InsertTextBoxLine(m, text, 0,
                          ui::Format("%s[w*]<Electrons:Capture cross section = %f[e2] cm\xB2", 119, level.sigma_n));
    ui::InsertTextBoxLine(m, text, 1,
                          ui::Format("%s[w*]<Holes:    Capture cross section = %f[e2] cm\xB2", 119, level.sigma_p));
}

// Shared callback of the row controls: a changed value is stored at once, a left click on the text
// opens the level in the single-defect panel, and a right click on a custom defect's level offers
// to remove it. FindLevelControl turns the control into a row and a role; the insert buttons are
// left alone here.
int editLevelProperties(int panel, int control, int event, void* data, int e1, int e2) {
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED && event != ui::EVENT_LEFT_CLICK &&
        event != ui::EVENT_RIGHT_CLICK)
        return 0;
    int row = -1, role = -1;
    if (!FindLevelControl(control, row, role) || role == LEVELPROP_INSERT) return 0;
    const int m = multileveldefpanelhandle;
    const int type = Int(m, MULTILEVELDEFPANEL_DEFECT_TYPE);
    const int n = LevelCount();

    if (event == ui::EVENT_VAL_CHANGED) {
        // Must precede the store below: the correlation rule may rewrite the energy control, and
        // the value read afterwards is the corrected one. The rule links the first two levels, so
        // other rows skip it.
        if (role == LEVELPROP_ENERGY && row < 2) correlationEnergy(panel, control, event, data, e1, e2);
        if (role == LEVELPROP_KIND) current_defect[Z(row)].aard = Int(m, control);
        if (role == LEVELPROP_ENERGY) current_defect[Z(row)].energydistribution.Et = Double(m, control);
        return 0;
    }
    // `row <= n` also admits the first free row, which is how a level is added; a row further down
    // would leave a gap.
    if (event == ui::EVENT_LEFT_CLICK && role == LEVELPROP_TEXT && row <= n) {
        const int L = LayerIndex(), D = DefectIndex();
        paneltype = prepare_bulkrecombinationdef_panel(current_defect.data(), type, row);
        // Remembered per layer and defect while the single-defect panel shows one level; set back
        // to DEFPANEL_MULTIWHOLE below.
        temppaneltype[L][D] = paneltype;
        ui::HidePanel(m);
        ui::InstallPopup(defectdefpanelhandle);
        ui::SetPanelAttribute(defectdefpanelhandle, ui::PATTR_DIMMED, 0);
        int answer = DefineLevel(current_defect.data(), row, 0);
        // A negative answer means the chosen options lack their data file, so the same level is
        // opened again until the answer is no longer negative.
        while (answer < 0) {
            ui::MessagePopup("Warning",
                             "Please choose an optical capture data file, or uncheck the corresponding checkbox!");
            answer = DefineLevel(current_defect.data(), row, 0);
        }
        // The free row counts as a level only when answered with 1: with n = 2, confirming row 2
        // makes the count 3, and any other answer leaves it at 2. This precedes the reload, which
        // takes the count from entry 0.
        if (row == n && answer == 1)
            for (auto& level : current_defect) level.numberoflevels = n + 1;
        prepare_multideflev_panel();
        // Replays the new energy as if typed in the row, so that for row 0 or 1 the correlation
        // rule adjusts its partner.
        editLevelProperties(m, groupLevelProps[row][LEVELPROP_ENERGY], ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
        ui::RemovePopup(defectdefpanelhandle);
        temppaneltype[L][D] = DEFPANEL_MULTIWHOLE;
        paneltype = DEFPANEL_MULTIWHOLE;
        ui::DisplayPanel(m);
        return 0;
    }
    if (event == ui::EVENT_RIGHT_CLICK && n >= 1 && type == DEFTYPE_CUSTOMMULTILEVEL && row < n) {
        const int menu = editmenu2panelhandle;
        ui::SetCtrlAttribute(menu, EDITMENU2PANEL_REMOVE, ui::ATTR_LABEL_TEXT, std::string("Remove Level"));
        ui::SetCtrlAttribute(menu, EDITMENU2PANEL_DUPLICATE, ui::ATTR_LABEL_TEXT,
                             std::string("Duplicating LevelProperties not supported"));
        // Dimmed for this use of the menu and freed again after it closes.
        Dim(menu, EDITMENU2PANEL_DUPLICATE, true);
        ui::InstallPopup(menu);
        int chosen = EDITMENU2PANEL_CANCEL;
        // Waits for one of the two usable buttons and ignores events from other controls. If
        // waiting fails, `chosen` is still the cancel value and nothing is removed.
        while (true) {
            int p = 0, c = 0;
            if (ui::GetUserEvent(true, p, c) < 0) break;
            if (p == menu && (c == EDITMENU2PANEL_REMOVE || c == EDITMENU2PANEL_CANCEL)) {
                chosen = c;
                break;
            }
        }
        ui::RemovePopup(menu);
        Dim(menu, EDITMENU2PANEL_DUPLICATE, false);
        if (chosen == EDITMENU2PANEL_REMOVE) remove_level_from_defect(row);
    }
    return 0;
}

// Closes the gap by moving the later levels down one place, then reloads the panel. A row that
// holds no level is ignored.
void remove_level_from_defect(int row) {
    const int n = LevelCount();
    if (row < 0 || row >= n) return;
    const int m = multileveldefpanelhandle;
    ui::ResetTextBox(m, groupLevelProps[n - 1][LEVELPROP_TEXT], "");
    ui::SetCtrlVal(m, groupLevelProps[n - 1][LEVELPROP_ENERGY], 0.0);
    ui::SetCtrlVal(m, groupLevelProps[n - 1][LEVELPROP_KIND], 0);
    // Runs upwards so that each entry is copied before it is overwritten. With n = 4 and row = 1,
    // entry 2 goes to 1 and 3 to 2; entry 3 keeps its old content but lies past the new count.
    // Removing the last level copies nothing.
    for (int j = row; j < n - 1; ++j) CopyBulkRecombinationParameters(&current_defect[Z(j)], &current_defect[Z(j + 1)]);
    // After the copies, so that each `levelnumber` matches its place again whatever was moved in
    // with the level.
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
        current_defect[Z(k)].numberoflevels = n - 1;
        current_defect[Z(k)].levelnumber = k;
    }
    prepare_multideflev_panel();
}

// Type ring callback of both panels. The new type, characteristic energy and reference are taken
// from the panel that sent the event and written to all levels, then the panel that suits the type
// is shown. A plain value change counts only on the multilevel panel; the single-defect panel
// needs a commit.
int changeDefectType(int panel, int control, int event, void*, int, int) {
    const int m = multileveldefpanelhandle, b = defectdefpanelhandle;
    const bool fromMulti = panel == m;
    if (!(event == ui::EVENT_COMMIT || (event == ui::EVENT_VAL_CHANGED && fromMulti))) return 0;
    if (panel != m && panel != b) return 0;
    const int type = Int(panel, fromMulti ? MULTILEVELDEFPANEL_DEFECT_TYPE : DEFECTDEFPANEL_DEFECT_TYPE);
    // The other panel gets the type before anything is refreshed, because
    // refresh_multideflev_panel reads it from the single-defect panel and acceptMultilevelPanel
    // from the multilevel one.
    ui::SetCtrlVal(fromMulti ? b : m, fromMulti ? DEFECTDEFPANEL_DEFECT_TYPE : MULTILEVELDEFPANEL_DEFECT_TYPE, type);
    const double Ekar = Double(panel, fromMulti ? MULTILEVELDEFPANEL_EKAR : DEFECTDEFPANEL_EKAR);
    const int reference = Int(panel, fromMulti ? MULTILEVELDEFPANEL_ENERGY_REFERENCE : DEFECTDEFPANEL_ENERGY_REFERENCE);
    for (auto& level : current_defect) {
        level.defecttype = type;
        level.energydistribution.Ekar = Ekar;
        level.energydistribution.reference = reference;
    }
    DetermineLevelAards(current_defect, type);
    const int L = LayerIndex(), D = DefectIndex();
    // Types numbered up to DEFTYPE_DONOR have one level. The count is cut to 1 before accepting,
    // so only level 0 is checked on the way back to the single-defect panel.
    if (type <= DEFTYPE_DONOR) {
        if (fromMulti) {
            for (auto& level : current_defect) level.numberoflevels = 1;
            acceptMultilevelPanel(m, control, ui::EVENT_COMMIT, nullptr, 0, 0);
        } else {
            refresh_bulkrecombinationdef_panel(current_defect.data(), type, 0);
        }
        temppaneltype[L][D] = DEFPANEL_SINGLE;
    } else {
        prepare_multideflev_panel();
        if (!fromMulti) {
            ui::HidePanel(b);
            ui::DisplayPanel(m);
        }
        temppaneltype[L][D] = DEFPANEL_MULTIWHOLE;
    }
    return 0;
}

// Checks the levels, stores the panel and switches to the single-defect panel. With eventData1
// equal to 1 it runs silently: a failed check opens no popup and does not stop the save, but sets
// the int behind `callbackData` to 1 if one is given. Otherwise a charge error, or a refused
// energy order, leaves the panel open with nothing saved.
int acceptMultilevelPanel(int, int control, int event, void* callbackData, int eventData1, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int* failed = static_cast<int*>(callbackData);
    if (failed != nullptr) *failed = 0;
    const bool silent = eventData1 == 1;
    const int m = multileveldefpanelhandle;
    const int n = LevelCount();
    int type = Int(m, MULTILEVELDEFPANEL_DEFECT_TYPE);

    // A custom defect with one level takes the type that its kind implies. The new type goes into
    // both panels before the save, which reads it from there; the user is told only after pressing
    // OK.
    if (n == 1 && type == DEFTYPE_CUSTOMMULTILEVEL) {
        const int becomes = OneLevelDefectType(Int(m, groupLevelProps[0][LEVELPROP_KIND]));
        if (becomes != type && control == MULTILEVELDEFPANEL_OK)
            ui::MessagePopup("Warning while accepting miltilevel defect properties", OneLevelTypeMessage(becomes));
        type = becomes;
        ui::SetCtrlVal(m, MULTILEVELDEFPANEL_DEFECT_TYPE, type);
        ui::SetCtrlVal(defectdefpanelhandle, DEFECTDEFPANEL_DEFECT_TYPE, type);
    } else {
        int kinds[MAX_NUM_LEVELS] = {};
        for (int k = 0; k < n; ++k) kinds[k] = current_defect[Z(k)].aard;
        const LevelVerdict charge = CheckChargeStates(kinds, n);
        if (!charge.ok) {
            if (!silent) {
                ui::MessagePopup("ERROR", charge.message);
                return 0;
            }
            if (failed != nullptr) *failed = 1;
        }
        const int reference = Int(m, MULTILEVELDEFPANEL_ENERGY_REFERENCE);
        int index = -1;
        std::string referenceText;
        ui::GetCtrlIndex(m, MULTILEVELDEFPANEL_ENERGY_REFERENCE, index);
        // Without a selected entry the text stays empty and the order check still runs.
        if (index >= 0) ui::GetLabelFromIndex(m, MULTILEVELDEFPANEL_ENERGY_REFERENCE, index, referenceText);
        double energies[MAX_NUM_LEVELS] = {};
        for (int k = 0; k < n; ++k) energies[k] = Double(m, groupLevelProps[k][LEVELPROP_ENERGY]);
        const LevelVerdict order = CheckEnergyOrder(energies, n, reference, referenceText);
        if (!order.ok) {
            if (silent) {
                if (failed != nullptr) *failed = 1;
            } else if (ui::ConfirmPopup("Warning!", order.message) != 1) {
                return 0;
            }
        }
    }
    // Saved first, since the next panel is prepared from `current_defect`.
    saveMultipanelToDefect(current_defect.data());
    const int L = LayerIndex(), D = DefectIndex();
    paneltype = prepare_bulkrecombinationdef_panel(current_defect.data(), type, -1);
    temppaneltype[L][D] = paneltype;
    ui::HidePanel(m);
    ui::SetPanelAttribute(defectdefpanelhandle, ui::PATTR_DIMMED, 0);
    ui::DisplayPanel(defectdefpanelhandle);
    return 0;
}

// `levels` must point to MAX_NUM_LEVELS entries, as unused ones are written too. Kind and energy
// come from each level's own row, the other values from controls shared by all. The level count is
// not touched.
void saveMultipanelToDefect(BulkRecombinationParameters* levels) {
    const int m = multileveldefpanelhandle;
    CurrentNtProfile.dependence = Int(m, MULTILEVELDEFPANEL_NT_MODE);
    CurrentNtProfile.law = Int(m, MULTILEVELDEFPANEL_NT_LAW);
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
        BulkRecombinationParameters& level = levels[k];
        RecalculateLeftRightNtValue(CurrentNtProfile, current_layer);
        CopyProfile(level.Nt, CurrentNtProfile, 1.0);
        EnergyDistribution& e = level.energydistribution;
        e.type = Int(m, MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION);
        e.reference = Int(m, MULTILEVELDEFPANEL_ENERGY_REFERENCE);
        e.Ekar = Double(m, MULTILEVELDEFPANEL_EKAR);
        e.Ecor = Double(m, MULTILEVELDEFPANEL_ECOR);
        e.useEcor = Int(m, MULTILEVELDEFPANEL_ECOR_SWITCH);
        e.degeneracyOne = Int(m, MULTILEVELDEFPANEL_DEGENERACY);
        // Type and characteristic energy are stored in `e` before this, because the calculation
        // works on `e` itself.
        if (CharacteristicEnergyUsable(e.type, e.Ekar)) DeterminePeakToTotal(&e);
        level.defecttype = Int(m, MULTILEVELDEFPANEL_DEFECT_TYPE);
        level.aard = Int(m, groupLevelProps[k][LEVELPROP_KIND]);
        e.Et = Double(m, groupLevelProps[k][LEVELPROP_ENERGY]);
    }
}

int ToggleECorr(int panel, int control, int event, void* data, int e1, int e2) {
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
    const int m = multileveldefpanelhandle;
    const int on = Int(m, MULTILEVELDEFPANEL_ECOR_SWITCH);
    Dim(m, MULTILEVELDEFPANEL_ECOR, on != 1);
    Dim(m, MULTILEVELDEFPANEL_ECOR_LABEL, on != 1);
    for (auto& level : current_defect) level.energydistribution.useEcor = on;
    // Recalculates on a value change only; correlationEnergy ignores commits. The control passed
    // on is normally the switch, so neither energy counts as the one just edited.
    if (on == 1) correlationEnergy(panel, control, event, data, e1, e2);
    return 0;
}

// Lets CorrelationRule adjust the first two energies and the correlation energy together, then
// stores them in levels 0 and 1. The other levels receive the correlation energy when the panel is
// saved.
int correlationEnergy(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    const int m = multileveldefpanelhandle;
    const int e1 = MULTILEVELDEFPANEL_LEVEL_1_ET, e2 = MULTILEVELDEFPANEL_LEVEL_2_ET, u = MULTILEVELDEFPANEL_ECOR;
    // Tells the rule which energy the user has just set; 0 stands for any other control, such as
    // the correlation energy.
    const int changed = control == e1 ? 1 : control == e2 ? 2 : 0;
    const CorrelatedEnergies r =
        CorrelationRule(Int(m, MULTILEVELDEFPANEL_ECOR_SWITCH), changed, Int(m, MULTILEVELDEFPANEL_ENERGY_REFERENCE),
                        Double(m, e1), Double(m, e2), Double(m, u));
    ui::SetCtrlVal(m, e1, r.E1);
    ui::SetCtrlVal(m, e2, r.E2);
    ui::SetCtrlVal(m, u, r.U);
    // Read back from the controls, so the buffer holds exactly what the panel holds.
    current_defect[0].energydistribution.Et = Double(m, e1);
    current_defect[1].energydistribution.Et = Double(m, e2);
    current_defect[0].energydistribution.Ecor = current_defect[1].energydistribution.Ecor = Double(m, u);
    return 0;
}
