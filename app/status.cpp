// The status line.
#include "app/status.h"

#include "app/panels.h"
#include "model/startup.h"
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
