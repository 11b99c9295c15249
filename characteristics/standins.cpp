#include "characteristics/standins.h"

#include <cmath>

#include "app/panels.h"
#include "app/status.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/solve_hook.h"
#include "ui/ui.h"

int Pause(int panel) {
    constexpr int kEbContinue = 33, kAcContinue = 43, kActieContinue = 48, kActieStop = 49, kActieQuit = 55;
    StatusMessage(STATUS_PAUSE);
    const int buttons[][2] = {{ebpanelhandle, kEbContinue}, {acpanelhandle, kAcContinue}, {actiepanelhandle, kActieContinue}};
    for (const auto& b : buttons) ui::SetCtrlAttribute(b[0], b[1], ui::ATTR_DIMMED, 0);
    struct Dim {
        const int (&buttons)[3][2];
        ~Dim() {
            for (const auto& b : buttons) ui::SetCtrlAttribute(b[0], b[1], ui::ATTR_DIMMED, 1);
        }
    } dim{buttons};
    for (;;) {
        int p = 0, c = 0;
        const int event = ui::GetUserEvent(true, p, c);
        if (event < 0) break;  // nobody answers: as stop
        if (event != ui::EVENT_COMMIT) continue;
        const bool cont = (p == ebpanelhandle && c == kEbContinue) || (p == acpanelhandle && c == kAcContinue) ||
                          (p == actiepanelhandle && c == kActieContinue);
        if (cont) {
            StatusMessage(STATUS_OK);
            ui::HidePanel(p);
            ui::DisplayPanel(panel);
            return 1;
        }
        if (p == actiepanelhandle && c == kActieStop) break;
        if (p == actiepanelhandle && c == kActieQuit) {
            StatusMessage(STATUS_OK);
            ui::QuitUserInterface(0);
            return 2;
        }
    }
    StatusMessage(STATUS_OK);
    return 0;
}
