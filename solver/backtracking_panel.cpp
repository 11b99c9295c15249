/*
 * Runs a modal edit of the line search settings: the live values are copied into the popup, an
 * event loop waits for OK or Cancel, and only OK copies them back. Until then the input set is
 * untouched, so Cancel needs no undo.
 */
#include "solver/backtracking_panel.h"

#include "model/ids_morenumericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// The backtracking popup.
constexpr int BACKTRACK_MAXSTEPS = 7;
constexpr int BACKTRACK_ALPHA = 6;
constexpr int BACKTRACK_LAMBDA_MIN = 5;
constexpr int BACKTRACK_REDUCTION_MIN = 4;
constexpr int BACKTRACK_REDUCTION_MAX = 3;
constexpr int BACKTRACK_OK = 9;
constexpr int BACKTRACK_CANCEL = 8;

}  // namespace

int SetBacktrackingParameters(int panel, int control, int event, void*, int, int) {
    // Other events and controls also return 0, so the result does not tell whether the popup was
    // shown.
    if (event != ui::EVENT_COMMIT || panel != morenumericalpanelhandle ||
        control != MORENUMERICALPANEL_BACKTRACKING_PARAMETERS)
        return 0;
    // A reference, so the reads after OK write straight into the global input set.
    ConvergenceParameters& s = parameterset1.convParas;
    const int popup = SetBacktrackingParameterspanelhandle;
    ui::SetCtrlVal(popup, BACKTRACK_MAXSTEPS, s.maxbacktracksteps);
    ui::SetCtrlVal(popup, BACKTRACK_ALPHA, s.backtrack_alpha);
    ui::SetCtrlVal(popup, BACKTRACK_LAMBDA_MIN, s.backtrack_minlambda);
    ui::SetCtrlVal(popup, BACKTRACK_REDUCTION_MIN, s.backtrack_lowfactor);
    ui::SetCtrlVal(popup, BACKTRACK_REDUCTION_MAX, s.backtrack_highfactor);
    ui::InstallPopup(popup);
    bool ok = false;
    for (;;) {
        int eventPanel = 0;
        int eventControl = 0;
        // A wait nothing can answer (no display) counts as Cancel.
        if (ui::GetUserEvent(true, eventPanel, eventControl) < 0) break;
        // Events of other panels are dropped, since their control numbers could equal those of OK
        // or Cancel.
        if (eventPanel != popup) continue;
        if (eventControl == BACKTRACK_OK) {
            ok = true;
            break;
        }
        if (eventControl == BACKTRACK_CANCEL) break;
    }
    ui::RemovePopup(popup);
    if (ok) {
        // The popup's controls are read after its removal, so RemovePopup must leave the panel
        // loaded.
        ui::SetCtrlVal(morenumericalpanelhandle, MORENUMERICALPANEL_USE_BACKTRACKING, 1);
        ui::GetCtrlVal(popup, BACKTRACK_MAXSTEPS, s.maxbacktracksteps);
        ui::GetCtrlVal(popup, BACKTRACK_ALPHA, s.backtrack_alpha);
        ui::GetCtrlVal(popup, BACKTRACK_LAMBDA_MIN, s.backtrack_minlambda);
        ui::GetCtrlVal(popup, BACKTRACK_REDUCTION_MIN, s.backtrack_lowfactor);
        ui::GetCtrlVal(popup, BACKTRACK_REDUCTION_MAX, s.backtrack_highfactor);
    }
    return 0;
}

// The string must match the callback name in the panel resource exactly.
void RegisterBacktrackingCallbacks() {
    ui::RegisterControlCallback("SetBacktrackingParameters", SetBacktrackingParameters);
}
