#include "control/pause.h"

#include "control/run_controls.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "ui/ui.h"

namespace {

void SetContinueButtonsDimmed(int dimmed) {
    ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_CONTINUE, ui::ATTR_DIMMED, dimmed);
    ui::SetCtrlAttribute(acpanelhandle, ACPANEL_CONTINUE, ui::ATTR_DIMMED, dimmed);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CONTINUE, ui::ATTR_DIMMED, dimmed);
}

bool IsContinue(int panel, int control) {
    return (panel == ebpanelhandle && control == EBPANEL_CONTINUE) ||
           (panel == acpanelhandle && control == ACPANEL_CONTINUE) ||
           (panel == actiepanelhandle && control == ACTIEPANEL_CONTINUE);
}

// The action panel's pause option cleared while the run waits: the run goes on by itself and
// pauses no more.
bool PauseCleared(int panel, int control) {
    if (panel != actiepanelhandle || control != ACTIEPANEL_PAUSE) return false;
    int on = 1;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_PAUSE, on);
    if (on != 0) return false;
    pausestatus = 0;
    return true;
}

}  // namespace

int Pause(int panel) {
    // The option as the pause begins: cleared while the screen is drawn, before the wait, it
    // still counts.
    int optionOn = 0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_PAUSE, optionOn);
    StatusMessage(STATUS_PAUSE);
    SetContinueButtonsDimmed(0);
    ui::ProcessDrawEvents();
    int p = 0, c = 0;
    bool answered = false, cleared = false;
    while (!answered) {
        int now = optionOn;
        ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_PAUSE, now);
        if (optionOn != 0 && now == 0) {
            pausestatus = 0;
            cleared = true;
            break;
        }
        if (ui::GetUserEvent(true, p, c) < 0) break;  // nobody can answer: as stop
        if (PauseCleared(p, c)) {
            cleared = true;
            break;
        }
        answered =
            IsContinue(p, c) || (p == actiepanelhandle && (c == ACTIEPANEL_AFTER_SET_PROBLEM || c == ACTIEPANEL_QUIT));
    }
    StatusMessage(STATUS_OK);
    if (cleared || (answered && IsContinue(p, c))) {
        // A continue button takes the user to `panel`; the cleared option leaves the panel shown.
        if (!cleared) {
            ui::HidePanel(p);
            ui::DisplayPanel(panel);
        }
        SetContinueButtonsDimmed(1);
        ui::ProcessDrawEvents();
        return PAUSE_CONTINUE;
    }
    if (answered && c == ACTIEPANEL_QUIT) {
        ui::QuitUserInterface(0);
        return PAUSE_QUIT;
    }
    DimAndUndimButtonsAfterCalculationsAreDone();
    ui::ProcessDrawEvents();
    return PAUSE_STOP;
}
