#include "control/set_problem.h"

#include "control/calculate.h"
#include "model/cell.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "ui/ui.h"

int SetProblem(int, int, int event, void*, int, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Not while a calculation waits in a pause: it works on the committed problem.
    if (CalculationIsRunning() != 0) return 0;
    ui::GetCtrlVal(cellpanelhandle, CELLPANEL_RFRONT, Rfront);
    ui::GetCtrlVal(cellpanelhandle, CELLPANEL_TFRONT, Tfront);
    ui::HidePanel(actiepanelhandle);
    current_cell = zonnecel;
    if (eventData2 >= 0) {
        // Stand-in until the cell editor exists: the interactive form opens no editor and commits
        // nothing; it ends as the quiet form does.
    }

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
