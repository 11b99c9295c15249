// The action panel's buttons and status: what can be calculated with the problem as it stands.
#include "app/action_buttons_panel.h"

#include <cstddef>

#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "ui/ui.h"

// Decides what the action panel offers for calculation and what status it shows. IsMISModeAllowed
// first refreshes the insulator flag of each layer it can reach, taking a layer as insulating when
// its electron mobility is below 1e-15 at both ends, and only then judges the stack, so the flags
// are up to date even when it returns 0. DimUnDimActionButtons settles the single shot and the MIS
// controls from the files and layers, then the batch, recording and curve-fit buttons. The batch
// step may replace the status chosen before it, so the status is sent once, near the end.
int IsMISModeAllowed() {
    const int layers = current_cell.numberoflayers;
    for (int i = 0; i < layers && i < static_cast<int>(current_cell.layer.size()); ++i) {
        LayerParameters& layer = current_cell.layer[static_cast<std::size_t>(i)];
        layer.insulator = layer.material.mu_n.left < 1e-15 && layer.material.mu_n.right < 1e-15 ? 1 : 0;
    }
    if (layers < 2) return 0;
    int insulators = 0;
    for (int i = 0; i < layers && i < static_cast<int>(current_cell.layer.size()); ++i) {
        if (current_cell.layer[static_cast<std::size_t>(i)].insulator != 1) continue;
        ++insulators;
        // A second insulator rules the mode out even when both lie at the ends: with insulators at
        // 0 and 3 of four layers, the count reaches 2 at i = 3.
        if (insulators > 1) return 0;
        if (i != 0 && i != layers - 1) return 0;
    }
    return insulators == 1 ? 1 : 0;
}

void DimUnDimActionButtons() {
    const int a = actiepanelhandle;
    auto dim = [&](int control, bool dimmed) { ui::SetCtrlAttribute(a, control, ui::ATTR_DIMMED, dimmed ? 1 : 0); };
    auto show = [&](int control, bool visible) { ui::SetCtrlAttribute(a, control, ui::ATTR_VISIBLE, visible ? 1 : 0); };
    const int layers = zonnecel.numberoflayers;

    int status = STATUS_SET_PROBLEM;
    if (AllFilesFound == 0) {
        dim(ACTIEPANEL_CALCULATE_SINGLE_SHOT, true);
        status = STATUS_UNFOUND_FILES;
    } else if (layers < 1) {
        dim(ACTIEPANEL_CALCULATE_SINGLE_SHOT, true);
        status = STATUS_SET_PROBLEM;
        MIS_mode = 0;
        show(ACTIEPANEL_MIS_CV_ON, false);
        show(ACTIEPANEL_MIS_NOTE, false);
    } else {
        dim(ACTIEPANEL_CALCULATE_SINGLE_SHOT, false);
        status = STATUS_OK;
        if (IsMISModeAllowed() == 1) {
            show(ACTIEPANEL_MIS_CV_ON, true);
            show(ACTIEPANEL_MIS_LABEL, true);
        } else {
            show(ACTIEPANEL_MIS_LABEL, false);
            show(ACTIEPANEL_MIS_CV_ON, false);
            show(ACTIEPANEL_MIS_NOTE, false);
            // The switch is cleared as well as hidden, so that it does not stay on where the user
            // cannot see it.
            ui::SetCtrlVal(a, ACTIEPANEL_MIS_CV_ON, 0);
        }
    }

    const bool problem = AllFilesFound != 0 && layers >= 1;
    int rowVisible = 0;
    ui::GetCtrlAttributeInt(batchpanelhandle, BATCHPANEL_FIRST_ROW, ui::ATTR_VISIBLE, rowVisible);
    const bool batchRow = rowVisible != 0;
    int varyFiles = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, varyFiles);
    int files = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, files);
    // A list of one file does not count as varying; two or more are needed.
    const bool overFiles = varyFiles != 0 && files > 1;

    // Varying over files is enough without a problem or a batch row, and then STATUS_OK replaces
    // the status for unfound files or no layers.
    if ((problem && batchRow) || overFiles) {
        dim(ACTIEPANEL_CALCULATE_BATCH, false);
        status = STATUS_OK;
        dim(ACTIEPANEL_CALCULATE_RECORDING, theRecorder.rpteller < 1);
    } else {
        dim(ACTIEPANEL_CALCULATE_BATCH, true);
        dim(ACTIEPANEL_CALCULATE_RECORDING, true);
    }
    // The batch panel is where the first row is made: it opens for any problem, row or not.
    dim(ACTIEPANEL_BATCH_SETTINGS, !problem);
    dim(ACTIEPANEL_CALCULATE_CURVEFIT,
        !(problem && batchRow && theCurveFitter.nparameters >= 1 && theCurveFitter.nmeasurements >= 1));
    StatusMessage(status);
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, files);
}
