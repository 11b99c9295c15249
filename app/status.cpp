// The status line.
#include "app/status.h"

#include "app/panels.h"
#include "model/cell.h"
#include "model/startup.h"
#include "model/workpoint.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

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

void StatusMessage(int code) {
    if (SuppressDisplayUpdating != 0) return;

    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_STATUS, ui::ATTR_CTRL_MODE, ui::CTRL_INDICATOR);
    ui::InstallCtrlCallback(actiepanelhandle, ACTIEPANEL_STATUS, nullptr, nullptr);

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
    ui::ProcessDrawEvents();
}

void IlluminationMessage(int panel, int dark) {
    // Illumination labels: energy-band panel, small-signal energy-band panel; last-curve notes.
    constexpr int kEbIllumination = 5, kAcIllumination = 4;
    constexpr int kIvNote = 18, kCvNote = 8, kCfNote = 4, kQeNote = 5;
    std::string label = "light->";
    if (dark == 1)
        label = "dark";
    else if (wp.illuminatedfrom == 1)
        label = "<-light";
    std::string note = "last curve, " + label;
    int noteControl = 0;
    if (panel == ivpanelhandle) {
        noteControl = kIvNote;
    } else if (panel == cvpanelhandle) {
        ui::Fmt(note, "%s[a]< , %f[w9p2e2] Hz", wp.f);
        noteControl = kCvNote;
    } else if (panel == cfpanelhandle) {
        ui::Fmt(note, "%s[a]< , %f[p3] Vdc", wp.V * zonnecel.signV);
        noteControl = kCfNote;
    } else if (panel == qepanelhandle) {
        ui::Fmt(note, "%s[a]< , %f[p3] V", wp.V * zonnecel.signV);
        noteControl = kQeNote;
    }
    if (noteControl != 0) {
        ui::SetCtrlVal(panel, noteControl, note);
        ui::SetCtrlAttribute(panel, noteControl, ui::ATTR_TEXT_COLOR, kl);
    }
    ui::SetCtrlVal(ebpanelhandle, kEbIllumination, label);
    if (panel == cvpanelhandle || panel == cfpanelhandle) ui::SetCtrlVal(acpanelhandle, kAcIllumination, label);
}

void ChangeTextBoxLine(int panel, int control, int line, const std::string& text) {
    int lines = 0;
    ui::GetNumTextBoxLines(panel, control, lines);
    for (; lines <= line; ++lines) ui::InsertTextBoxLine(panel, control, -1, "");
    ui::ReplaceTextBoxLine(panel, control, line, text);
}
