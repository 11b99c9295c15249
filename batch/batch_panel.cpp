// The batch panel's callbacks: a row's parameter, range or list changed, a row added, the display
// mode, and the panel shown and left.
#include "batch/batch_panel.h"

#include <cstddef>
#include <string>

#include "app/action_buttons_panel.h"
#include "batch/batch_layout.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "ui/ui.h"

// The control's id gives the row and column, so one callback serves the controls of all rows. A
// range control's value is not read here; its event only refreshes the panel and the row's list.
int ChangeBatchParas(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int row = 0;
    int column = 0;
    GetBatchParasNumberAndType(control, &row, &column);
    // Controls of rows beyond those in use have no data to change.
    if (row >= theBatch.nbp) return 0;
    if (column != BATCHCOL_RANGE) {
        double value = 0.0;
        // Start and stop are read into a double and the other columns into an int, so the variable
        // has to match the kind of control.
        if (column == BATCHCOL_START || column == BATCHCOL_STOP) {
            ui::GetCtrlVal(panel, control, value);
        } else {
            int code = 0;
            ui::GetCtrlVal(panel, control, code);
            value = code;
        }
        ChangeBatchRow(theBatch.bp[static_cast<std::size_t>(row)], column, value);
    }
    // The rings show the new codes before a list row takes its list over from the list panel.
    UpdateBatch(&theBatch, &cell_for_batch);
    // The row is tested again because UpdateBatch has worked on the batch since the first test.
    if (row < theBatch.nbp && theBatch.bp[static_cast<std::size_t>(row)].fromlist == 1)
        SelectBatchFile(batchpanelhandle, batchControls[row][BATCHCOL_LISTSWITCH], ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

int CustomRangeCB(int panel, int control, int event, void* data, int eventData1, int eventData2) {
    return ChangeBatchParas(panel, control, event, data, eventData1, eventData2);
}

// One button serves both ways: on a row in use it removes that row, on one beyond them it adds a
// row.
int AddBatchParas(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int row = 0;
    GetBatchParasNumberAndType(control, &row, nullptr);
    if (row < theBatch.nbp) {
        RemoveBatchParas(&theBatch, row);
    } else {
        const int added = AddBatchRow(theBatch);
        // A negative result means no row was added, so there are no controls to fill.
        if (added >= 0) {
            ui::SetCtrlVal(batchpanelhandle, batchControls[added][BATCHCOL_DESCRIPTION],
                           "Empty file list; edit or load from .bdf file");
            ui::SetCtrlVal(batchpanelhandle, batchControls[added][BATCHCOL_LISTSWITCH], 0);
        }
    }
    UpdateBatch(&theBatch, &cell_for_batch);
    return 0;
}

int SetBatchDisplayMode(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int on = 0;
    ui::GetCtrlVal(panel, control, on);
    BatchDisplayMode = on != 0 ? 1 : 0;
    return 0;
}

int ShowBatch(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::HidePanel(actiepanelhandle);
    // Both refreshes come before DisplayPanel, so the panel appears with current contents.
    UpdateBatch(&theBatch, &cell_for_batch);
    BatchWithDefinitionFiles(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::DisplayPanel(batchpanelhandle);
    return 0;
}

int HideBatchInput(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    parameterset1_to_2(&zonnecel, &parameterset1);
    // Called before the panels are swapped, so the action panel returns with its buttons already
    // settled.
    DimUnDimActionButtons();
    ui::HidePanel(batchpanelhandle);
    ui::DisplayPanel(actiepanelhandle);
    return 0;
}
