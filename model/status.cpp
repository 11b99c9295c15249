// The status line.
#include "model/status.h"

#include "model/cell.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/model_table.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Shows the state of the program on its panels. One status code is turned into a text and a colour
// and written to three status controls, while other routines report the illumination of the last
// curve, dim two panels during unattended runs and write single messages. SuppressDisplayUpdating
// links the two status writers: while it is nonzero StatusMessage does nothing, and the text set
// by DimScreenUpdatingPanels stays.
constexpr int kBlack = 0x000000;
constexpr int kRed = 0xFF0000;

}  // namespace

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

// A call made while updating is suppressed is dropped, not kept for later, so the status must be
// sent again once the flag is back at 0.
void StatusMessage(int code) {
    if (SuppressDisplayUpdating != 0) return;

    // Undoes what an earlier STATUS_UNFOUND_FILES left behind: without this reset the control
    // would still react to clicks under the next status.
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_STATUS, ui::ATTR_CTRL_MODE, ui::CTRL_INDICATOR);
    ui::InstallCtrlCallback(actiepanelhandle, ACTIEPANEL_STATUS, nullptr, nullptr);

    // The range test relies on STATUS_OK being the lowest code and STATUS_SCRIPT the highest. A
    // new code outside them would show in red even with its own text in StatusText.
    const bool known = code >= STATUS_OK && code <= STATUS_SCRIPT;
    const int colour = (!known || code == STATUS_UNFOUND_FILES) ? kRed : kBlack;
    if (code == STATUS_UNFOUND_FILES) {
        // Only a hot control passes the double click that the text asks for to a callback. It
        // stays hot when no callback is found.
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
    // Draws the new status now, since a calculation that follows may keep the event loop waiting.
    ui::ProcessDrawEvents();
}

// A `dark` of 1 takes precedence over the side of illumination; other values count as lit.
void IlluminationMessage(int panel, int dark) {
    std::string label = "light->";
    if (dark == 1)
        label = "dark";
    else if (wp.illuminatedfrom == 1)
        label = "<-light";
    std::string note = "last curve, " + label;
    // Stays 0 for a panel without a last-curve note, which then gets none.
    int noteControl = 0;
    if (panel == ivpanelhandle) {
        noteControl = IVPANEL_LAST_CURVE;
    } else if (panel == cvpanelhandle) {
        ui::Fmt(note, "%s[a]< , %f[w9p2e2] Hz", wp.f);
        noteControl = CVPANEL_LAST_CURVE;
    } else if (panel == cfpanelhandle) {
        // The [a] modifier appends to the note. With wp.V 0.5 and signV -1 it ends in ", -0.500
        // Vdc".
        ui::Fmt(note, "%s[a]< , %f[p3] Vdc", wp.V * zonnecel.signV);
        noteControl = CFPANEL_LAST_CURVE;
    } else if (panel == qepanelhandle) {
        ui::Fmt(note, "%s[a]< , %f[p3] V", wp.V * zonnecel.signV);
        noteControl = QEPANEL_LAST_CURVE;
    }
    if (noteControl != 0) {
        ui::SetCtrlVal(panel, noteControl, note);
        ui::SetCtrlAttribute(panel, noteControl, ui::ATTR_TEXT_COLOR, kl);
    }
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_ILLUMINATION, label);
    if (panel == cvpanelhandle || panel == cfpanelhandle) ui::SetCtrlVal(acpanelhandle, ACPANEL_ILLUMINATION, label);
}

int ControlIsCommandButton(int panel, int control) {
    return ui::GetControlKind(panel, control) == ui::ControlKind::Command ? 1 : 0;
}

// Set SuppressDisplayUpdating before calling: the flag, not `type`, decides between dimming and
// restoring. An unlisted type still dims, with an empty status text.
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
        for (auto [panel, control] : {std::pair{ebpanelhandle, EBPANEL_POINT_STATUS},
                                      {acpanelhandle, ACPANEL_POINT_STATUS},
                                      {ebpanelhandle, EBPANEL_BATCH_STEP},
                                      {acpanelhandle, ACPANEL_BATCH_STEP}})
            ui::SetCtrlVal(panel, control, "");
        dim = 1;
    } else {
        text = "OK";
    }
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_STATUS, text);
    ui::SetCtrlVal(acpanelhandle, ACPANEL_STATUS, text);
    for (int panel : {ebpanelhandle, acpanelhandle})
        for (int control : ui::PanelControls(panel))
            if (ControlIsCommandButton(panel, control) == 0) ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, dim);
    // Must follow the loop, which may have dimmed these two as well; script messages stay readable
    // during a run.
    ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_SCRIPT_MESSAGE, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(acpanelhandle, ACPANEL_SCRIPT_MESSAGE, ui::ATTR_DIMMED, 0);
}

void ChangeTextBoxLine(int panel, int control, int line, const std::string& text) {
    int lines = 0;
    ui::GetNumTextBoxLines(panel, control, lines);
    for (; lines <= line; ++lines) ui::InsertTextBoxLine(panel, control, -1, "");
    ui::ReplaceTextBoxLine(panel, control, line, text);
}

// The text is dropped when the model panel is not there.
void ShowModelPanelMessage(const std::string& text) {
    if (modelpanelhandle > 0 && ui::PanelExists(modelpanelhandle))
        ui::SetCtrlVal(modelpanelhandle, MODELPANEL_MESSAGE, text);
}
