#include "control/set_problem.h"

#include "control/calculate.h"
#include "editor/cell_edit.h"
#include "editor/control_maps.h"
#include "editor/flatband_contacts.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "ui/ui.h"

namespace {

// The quantity code that a contact check is asked to keep: the contact's work function.
constexpr int kKeepWorkFunction = 16;

// The cell panel until its OK or Cancel; OK commits the edit copy when every file it names is found.
void Edit() {
    const int p = cellpanelhandle;
    if (editorPanelHooks.sideIllumination != nullptr)
        editorPanelHooks.sideIllumination(p, CELLPANEL_ILLUMINATED_FROM, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::DisplayPanel(p);
    bool ok = false;
    for (;;) {
        int panel = 0, control = 0;
        if (ui::GetUserEvent(true, panel, control) < 0) break;  // nobody can answer: a cancel
        if (panel == p && (control == CELLPANEL_OK || control == CELLPANEL_CANCEL)) {
            ok = control == CELLPANEL_OK;
            break;
        }
    }
    ui::HidePanel(p);
    if (!ok) return;
    // The check looks at the edit copy: that is the cell about to become the problem.
    AllFilesFound = editorPanelHooks.checkFiles != nullptr ? editorPanelHooks.checkFiles(1, &current_cell) : 1;
    if (AllFilesFound != 0) {
        zonnecel = current_cell;
        ui::GetCtrlVal(p, CELLPANEL_RFRONT, Rfront);
        ui::GetCtrlVal(p, CELLPANEL_VOLTAGE_APPLIED_TO, zonnecel.voltageAppliedTo);
        ui::GetCtrlVal(p, CELLPANEL_REFERENCE_SYSTEM, zonnecel.cellReferenceSystem);
        parameterset2_to_1(zonnecel);
    }
    // A cell without layers has no layer for its contacts to follow.
    const int n = zonnecel.numberoflayers;
    if (n < 1 || n > MAX_NUM_LAYERS) return;
    CheckContactsWithActualLayerParameters(-1, &zonnecel.leftContact, &zonnecel.layer[0], kKeepWorkFunction);
    CheckContactsWithActualLayerParameters(+1, &zonnecel.rightContact, &zonnecel.layer[static_cast<std::size_t>(n - 1)],
                                           kKeepWorkFunction);
}

}  // namespace

int SetProblem(int, int, int event, void*, int, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Not while a calculation waits in a pause: it works on the committed problem.
    if (CalculationIsRunning() != 0) return 0;
    ui::GetCtrlVal(cellpanelhandle, CELLPANEL_RFRONT, Rfront);
    ui::GetCtrlVal(cellpanelhandle, CELLPANEL_TFRONT, Tfront);
    ui::HidePanel(actiepanelhandle);
    current_cell = zonnecel;
    if (eventData2 >= 0) Edit();

    int entries = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, entries);
    if (entries < 2) {
        ui::ClearListCtrl(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST);
        for (int i = 0; i < 2; ++i)
            ui::InsertListItem(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, i, parameterset1.deffilename,
                               ui::Value(parameterset1.deffilepath));
    }
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, entries);
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, entries);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM, ui::ATTR_DIMMED, 1);
    ui::ProcessDrawEvents();
    ui::DisplayPanel(actiepanelhandle);
    return 0;
}
