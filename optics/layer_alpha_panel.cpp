// Panel step of the absorption on the mesh.
#include "optics/layer_alpha_panel.h"
#include "grading/view_grading_panel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/panels.h"
#include "optics/layer_alpha.h"
#include "ui/ui.h"

// The same cv pointer is handed to three callbacks as their data, so the state has to stay alive
// for as long as the controls can be used. Show and save share ShowGradingData, so that routine
// must tell the two buttons apart itself. Nothing here checks the result of a panel call.
void ShowGradingControls(CalculationVariables* cv) {
    ui::SetCtrlAttribute(layerdefpanelhandle, LAYERDEFPANEL_VIEW_GRADED_ABSORPTION, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(layerdefpanelhandle, LAYERDEFPANEL_GRADED_ABSORPTION_TABLE, ui::ATTR_DIMMED, 0);
    for (int control :
         {CELLPANEL_GRADING_LABEL, CELLPANEL_GRADING_SHOW, CELLPANEL_GRADING_SAVE, CELLPANEL_VIEW_GRADING})
        ui::SetCtrlAttribute(cellpanelhandle, control, ui::ATTR_VISIBLE, 1);
    ui::ResetTextBox(cellpanelhandle, CELLPANEL_GRADING_INFO, "All grading data:");
    ui::InstallCtrlCallback(cellpanelhandle, CELLPANEL_GRADING_SHOW, ShowGradingData, cv);
    ui::InstallCtrlCallback(cellpanelhandle, CELLPANEL_GRADING_SAVE, ShowGradingData, cv);
    ui::InstallCtrlCallback(cellpanelhandle, CELLPANEL_VIEW_GRADING, UpdateGradingGraph, cv);
}
