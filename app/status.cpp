// The status line.
#include "app/status.h"

#include "app/action_panel.h"
#include "model/panels.h"
#include "batch/recorder.h"
#include "characteristics/iv_panel.h"
#include "control/requests.h"
#include "control/set_problem.h"
#include "fitting/curve_fitter.h"
#include "model/cell.h"
#include "model/startup.h"
#include "model/workpoint.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Shows the program's state on the status controls of three panels and works out which calculate
// buttons of the action panel can be used. DimUnDimActionButtons reads the problem, the batch
// panel, the recorder and the curve fitter, sets the buttons, and hands the resulting code to
// StatusMessage, which takes its wording from StatusText. While SuppressDisplayUpdating is nonzero
// StatusMessage does nothing; DimScreenUpdatingPanels then writes the status of two panels
// directly and dims their controls.
constexpr int kBlack = 0x000000;
constexpr int kRed = 0xFF0000;

}  // namespace

// An unlisted code still yields a text and not null, so StatusMessage can build a string from any
// result.
const char* StatusText(int code) {
    switch (code) {
        case STATUS_OK: return "OK";
        case STATUS_CALCULATING: return "...calculating...";
        case STATUS_STOPPED: return "calculation stopped";
        case STATUS_PAUSE: return "PAUSE";
        case STATUS_SET_PROBLEM: return "Set Problem";
        case STATUS_UNFOUND_FILES: return "Unfound files in problem\nDouble click to check / correct";
        case STATUS_BATCH: return "executing batch";
        case STATUS_RECORDER: return "executing recorder";
        case STATUS_CURVEFITTING: return "executing curvefitting";
        case STATUS_SCRIPT: return "executing script";
        default: return "Status unknown";
    }
}

void StatusMessage(int code) {
    if (SuppressDisplayUpdating != 0) return;

    // Back to a plain indicator without callback first: an earlier unfound-files message may have
    // left the control hot, and the next status must not react to a double click.
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_STATUS, ui::ATTR_CTRL_MODE, ui::CTRL_INDICATOR);
    ui::InstallCtrlCallback(actiepanelhandle, ACTIEPANEL_STATUS, nullptr, nullptr);

    // The known codes are taken as one unbroken range ending at STATUS_SCRIPT. A code added beyond
    // it would be shown in red until this bound is moved.
    const bool known = code >= STATUS_OK && code <= STATUS_SCRIPT;
    const int colour = (!known || code == STATUS_UNFOUND_FILES) ? kRed : kBlack;
    if (code == STATUS_UNFOUND_FILES) {
        ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_STATUS, ui::ATTR_CTRL_MODE, ui::CTRL_HOT);
        // The check of the missing files is found by its name once its subsystem provides it.
        if (ui::ControlCallback check = ui::FindControlCallback("CheckUnfoundFiles"))
            ui::InstallCtrlCallback(actiepanelhandle, ACTIEPANEL_STATUS, check, nullptr);
    }

    const std::string text = StatusText(code);
    ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_STATUS, ui::ATTR_TEXT_COLOR, colour);
    ui::SetCtrlAttribute(acpanelhandle, ACPANEL_STATUS, ui::ATTR_TEXT_COLOR, colour);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_STATUS, ui::ATTR_TEXT_COLOR, colour);
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_STATUS, text);
    ui::SetCtrlVal(acpanelhandle, ACPANEL_STATUS, text);
    ui::ResetTextBox(actiepanelhandle, ACTIEPANEL_STATUS, text);
    // Draws now, so the text appears even when the caller goes straight on calculating.
    ui::ProcessDrawEvents();
}

// A `dark` of 1 wins over the side of illumination; any side other than 1 gives "light->". The I-V
// panel's note stays at "last curve, " plus this label, and the other curve panels append their
// working point to it.
void IlluminationMessage(int panel, int dark) {
    std::string label = "light->";
    if (dark == 1)
        label = "dark";
    else if (wp.illuminatedfrom == 1)
        label = "<-light";
    std::string note = "last curve, " + label;
    int noteControl = 0;
    if (panel == ivpanelhandle) {
        noteControl = IVPANEL_LAST_CURVE;
    } else if (panel == cvpanelhandle) {
        ui::Fmt(note, "%s[a]< , %f[w9p2e2] Hz", wp.f);
        noteControl = CVPANEL_LAST_CURVE;
    } else if (panel == cfpanelhandle) {
        // The [a] modifier appends to the note instead of replacing it. The voltage is shown with
        // the cell's sign: wp.V 0.5 with signV -1 ends in -0.500 Vdc.
        ui::Fmt(note, "%s[a]< , %f[p3] Vdc", wp.V * zonnecel.signV);
        noteControl = CFPANEL_LAST_CURVE;
    } else if (panel == qepanelhandle) {
        ui::Fmt(note, "%s[a]< , %f[p3] V", wp.V * zonnecel.signV);
        noteControl = QEPANEL_LAST_CURVE;
    }
    // Zero means that the panel is none of the four curve panels; then no note is written, but the
    // label below still is.
    if (noteControl != 0) {
        ui::SetCtrlVal(panel, noteControl, note);
        ui::SetCtrlAttribute(panel, noteControl, ui::ATTR_TEXT_COLOR, kl);
    }
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_ILLUMINATION, label);
    if (panel == cvpanelhandle || panel == cfpanelhandle) ui::SetCtrlVal(acpanelhandle, ACPANEL_ILLUMINATION, label);
}

// The first test that fails decides the status: unfound files come before a cell without layers.
// The batch test further down may still turn either into STATUS_OK, so StatusMessage is called
// once, at the end.
void DimUnDimActionButtons() {
    const int a = actiepanelhandle;
    auto dim = [&](int control, bool dimmed) { ui::SetCtrlAttribute(a, control, ui::ATTR_DIMMED, dimmed ? 1 : 0); };
    auto show = [&](int control, bool visible) { ui::SetCtrlAttribute(a, control, ui::ATTR_VISIBLE, visible ? 1 : 0); };
    const int layers = zonnecel.numberoflayers;

    int status = STATUS_SET_PROBLEM;
    if (AllFilesFound == 0) {
        dim(ACTIEPANEL_BUTTON_SINGLE_SHOT, true);
        status = STATUS_UNFOUND_FILES;
    } else if (layers < 1) {
        dim(ACTIEPANEL_BUTTON_SINGLE_SHOT, true);
        status = STATUS_SET_PROBLEM;
        MIS_mode = 0;
        show(ACTIEPANEL_MIS_CV_ON, false);
        show(ACTIEPANEL_MIS_NOTE, false);
    } else {
        dim(ACTIEPANEL_BUTTON_SINGLE_SHOT, false);
        status = STATUS_OK;
        if (IsMISModeAllowed() == 1) {
            show(ACTIEPANEL_MIS_CV_ON, true);
            show(ACTIEPANEL_MIS_LABEL, true);
        } else {
            show(ACTIEPANEL_MIS_LABEL, false);
            show(ACTIEPANEL_MIS_CV_ON, false);
            show(ACTIEPANEL_MIS_NOTE, false);
            ui::SetCtrlVal(a, ACTIEPANEL_MIS_CV_ON, 0);
        }
    }

    const bool problem = AllFilesFound != 0 && layers >= 1;
    // A batch parameter counts as present when the first batch row is visible, so the batch panel
    // must be up to date before this is called.
    int rowVisible = 0;
    ui::GetCtrlAttributeInt(batchpanelhandle, BATCHPANEL_FIRST_ROW, ui::ATTR_VISIBLE, rowVisible);
    const bool batchRow = rowVisible != 0;
    int varyFiles = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, varyFiles);
    int files = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, files);
    const bool overFiles = varyFiles != 0 && files > 1;

    // Varying over two or more definition files is enough for a batch, even when the current cell
    // has no layers. With 3 files and 0 layers the batch button is enabled and the status becomes
    // STATUS_OK.
    if ((problem && batchRow) || overFiles) {
        dim(ACTIEPANEL_BUTTON_BATCH, false);
        status = STATUS_OK;
        dim(ACTIEPANEL_BUTTON_RECORDING, theRecorder.rpteller < 1);
    } else {
        dim(ACTIEPANEL_BUTTON_BATCH, true);
        dim(ACTIEPANEL_BUTTON_RECORDING, true);
    }
    // Unlike the batch button, the settings and the curve fit need a loaded problem and a visible
    // batch row; several definition files alone do not enable them.
    dim(ACTIEPANEL_BUTTON_BATCH_SETTINGS, !(problem && batchRow));
    dim(ACTIEPANEL_BUTTON_CURVEFIT,
        !(problem && batchRow && theCurveFitter.nparameters >= 1 && theCurveFitter.nmeasurements >= 1));
    StatusMessage(status);
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, files);
}

int ControlIsCommandButton(int panel, int control) {
    return ui::GetControlKind(panel, control) == ui::ControlKind::Command ? 1 : 0;
}

// `type` matters only while display updating is suppressed; a type without a case leaves the
// status text empty. With updating on, the text is "OK" and the controls are undimmed.
void DimScreenUpdatingPanels(int type) {
    std::string text;
    int dim = 0;
    if (SuppressDisplayUpdating != 0) {
        switch (type) {
            case 2: text = "executing a script"; break;
            case 6: text = "executing a batch calculation"; break;
            case 7: text = "executing a recorder calculation"; break;
            case 8: text = "executing a curvefitting calculation"; break;
            default: break;
        }
        for (auto [panel, control] : {std::pair{ebpanelhandle, EBPANEL_PROGRESS}, {acpanelhandle, ACPANEL_PROGRESS},
                                      {ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}})
            ui::SetCtrlVal(panel, control, "");
        dim = 1;
    } else {
        text = "OK";
    }
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_STATUS, text);
    ui::SetCtrlVal(acpanelhandle, ACPANEL_STATUS, text);
    // Command buttons are left out, so they keep their own dimming and can still be pressed during
    // the run.
    for (int panel : {ebpanelhandle, acpanelhandle})
        for (int control : ui::PanelControls(panel))
            if (ControlIsCommandButton(panel, control) == 0) ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, dim);
    // Must follow the loop, which has just dimmed these two along with the rest; script messages
    // stay readable.
    ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_SCRIPT_MESSAGE, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(acpanelhandle, ACPANEL_SCRIPT_MESSAGE, ui::ATTR_DIMMED, 0);
}

void ChangeTextBoxLine(int panel, int control, int line, const std::string& text) {
    int lines = 0;
    ui::GetNumTextBoxLines(panel, control, lines);
    for (; lines <= line; ++lines) ui::InsertTextBoxLine(panel, control, -1, "");
    ui::ReplaceTextBoxLine(panel, control, line, text);
}
