// The definition-file variation of a batch: its switch on the batch panel and the panel that
// holds the list of definition files.
#include "batch/deffile_panel.h"

#include <string>
#include <vector>

#include "app/action_buttons_panel.h"
#include "batch/availability_panel.h"
#include "batch/batch_rows_panel.h"
#include "batch/list_items.h"
#include "batch/list_panel.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

int BatchWithDefinitionFiles(int, int, int event, void*, int, int) {
    // Reacts to a committed value as well as to one still being changed, so the controls follow
    // the switch at once.
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
    int on = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, on);
    // These controls appear and vanish together with the switch.
    for (int control : {BATCHPANEL_NUMBER_OF_DEFFILES, BATCHPANEL_DEFINE_DEFFILES, 3, BATCHPANEL_DEFFILES_NOTE})
        ui::SetCtrlAttribute(batchpanelhandle, control, ui::ATTR_VISIBLE, on != 0 ? 1 : 0);
    // The note is only hidden here; switching the variation on does not bring it back.
    if (on == 0) ui::SetCtrlAttribute(batchpanelhandle, BATCHPANEL_SIMULTANEOUS_NOTE, ui::ATTR_VISIBLE, 0);
    // Switching on without any names in the batch asks for a list file first. Otherwise the cell
    // information is renewed and then the rows are updated with it, in that order.
    // SetBatchFromFile fills the names before it calls this function, so it takes the second path.
    if (on != 0 && theBatch.deffilenamelist.empty()) {
        LoadFileNameList(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LOAD, ui::EVENT_COMMIT, nullptr, 0, -1);
    } else {
        SetShortCellInfoForBatch();
        UpdateBatch(&theBatch, &cell_for_batch);
    }
    DimUnDimActionButtons();
    return 0;
}

// Swaps the batch panel for the list panel; CloseBatchDefFilePanel makes the opposite swap.
int DefineBatchDefFiles(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::HidePanel(batchpanelhandle);
    ui::DisplayPanel(batchdeffilepanelhandle);
    return 0;
}

int CloseBatchDefFilePanel(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int items = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, items);
    // The number shown is taken from the list as it stands when the panel closes, so removals and
    // insertions need not keep it up to date.
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, items);
    // Must stay ahead of UpdateBatch, which is given cell_for_batch to test the rows.
    SetShortCellInfoForBatch();
    ui::HidePanel(batchdeffilepanelhandle);
    ui::DisplayPanel(batchpanelhandle);
    // The rows are tested against the files now listed.
    UpdateBatch(&theBatch, &cell_for_batch);
    DimUnDimActionButtons();
    return 0;
}

int RemoveDeffileFromBatch(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int items = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, items);
    // The test comes before the removal: with three files one can go, leaving two, and the next
    // attempt is refused.
    if (items <= 2) {
        ui::MessagePopup("Warning: Number of files", "At least 2 definition files should be present in the list.");
        return 0;
    }
    int index = -1;
    ui::GetCtrlIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, index);
    // A negative index means that no item is selected, and nothing is removed.
    if (index >= 0) ui::DeleteListItem(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, index);
    return 0;
}

// One callback serves several buttons of the list panel and tells them apart by the control that
// fired.
int InsertDeffileInBatch(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Moving an item needs no file dialog, so these two buttons are dealt with first and leave the
    // function.
    if (control == BATCHDEFFILEPANEL_UP || control == BATCHDEFFILEPANEL_DOWN) {
        MoveSelectedItem(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, control == BATCHDEFFILEPANEL_UP);
        return 0;
    }
    ui::FileDialog d;
    d.directory = VELDO_DEFINITION_DIRECTORY;
    d.defaultSpec = "*.def";
    d.typeList = "*.def";
    d.title = "Select def-files with a VELDO problem";
    d.restrictExtension = true;
    std::vector<std::string> paths;
    if (ui::MultiFileSelectPopup(d, paths) == 1 && !paths.empty()) {
        // The place relative to the selection is coded as -1 for before, 1 for after and 0 for any
        // other button that uses this callback.
        const int where = control == BATCHDEFFILEPANEL_INSERT_BEFORE ? -1
                          : control == BATCHDEFFILEPANEL_ADD_AFTER   ? 1
                                                                     : 0;
        PlaceChosenFiles(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, paths, where);
    }
    ui::SetCtrlAttribute(batchdeffilepanelhandle, BATCHDEFFILEPANEL_SAVE, ui::ATTR_DIMMED, 0);
    theBatch.deflistsaved = 0;
    return 0;
}
