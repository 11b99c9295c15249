#include "characteristics/standins.h"

#include <cmath>

#include "app/panels.h"
#include "app/status.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/solve_hook.h"
#include "ui/ui.h"

int dc_Gummel_iteration_all(CalculationVariables& cv) {
    if (solveHook != nullptr) return solveHook->SteadyStateSolve(cv);
    cv.iter_all = -1;
    return -1;
}

void volgende_schatting(CalculationVariables* cv, double V, double dV) {
    (void)dV;
    const double kTq = cv->calcParas != nullptr && cv->calcParas->kTq > 0.0 ? cv->calcParas->kTq : 0.0259;
    cv->Va = V;
    cv->Va_kT = V / kTq;
    cv->exp_Va = std::exp(cv->Va_kT);
}

void volgende_iv_punt(CalculationVariables* cv, double V1, double V2, int n) {
    if (cv->iter_all == -1) {
        CONVERGENTIEFALING = 1;
        return;
    }
    CONVERGENTIEFALING = 0;
    if (std::fabs(V2 - V1) < 1e-9) return;
    const int steps = n < 2 ? 1 : n - 1;
    const double step = (V2 - V1) / steps;
    for (int i = 1; i <= steps; ++i) {
        const double V = V1 + (V2 - V1) * i / steps;
        volgende_schatting(cv, V, step);
        const int result = dc_Gummel_iteration_all(*cv);
        if (cv->iter_all == -1 || result == -1) {
            CONVERGENTIEFALING = 1;
            return;
        }
    }
}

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
