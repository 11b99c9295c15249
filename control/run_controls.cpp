/*
 * Turns the outcome of a solved stage into what the user sees and a 1 or 0 for the caller. The
 * outcome comes from the state's iteration count and the global CONVERGENTIEFALING. A failure ends
 * in a message and puts the run controls to rest; a success leaves those controls alone and
 * refreshes the energy-band panel. The state lines of both panels are written only while
 * SuppressDisplayUpdating is 0.
 */
#include "control/run_controls.h"

#include <string>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "control/requests.h"
#include "graphs/eb_panel.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "ui/format.h"
#include "ui/ui.h"

void WriteStateLines(const std::string& text) {
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_POINT_STATUS, text);
    ui::SetCtrlVal(acpanelhandle, ACPANEL_POINT_STATUS, text);
}

void DimAndUndimButtonsAfterCalculationsAreDone() {
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CONTINUE, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_CONTINUE, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(acpanelhandle, ACPANEL_CONTINUE, ui::ATTR_DIMMED, 1);
    // In modes other than 2 and 3 the result buttons keep the state they had.
    if (Calculationmode == 2) {
        // All three must hold: a first record, at least one recorder parameter and at least one
        // step. With parameters chosen but a step count of 0 the buttons are dimmed.
        const bool held = resultsofrecording.firstrecord != nullptr && resultsofrecording.recorddef.rpteller > 0 &&
                          resultsofrecording.stepcount > 0;
        const int dimmed = held ? 0 : 1;
        ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_RECORDRESULTS, ui::ATTR_DIMMED, dimmed);
        ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_RECORDRESULTS, ui::ATTR_DIMMED, dimmed);
        ui::SetCtrlAttribute(acpanelhandle, ACPANEL_RECORDRESULTS, ui::ATTR_DIMMED, dimmed);
    } else if (Calculationmode == 3) {
        // The index counts from 0, so one complete result at index 0 already enables the button; a
        // negative index dims it.
        ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_FITRESULTS, ui::ATTR_DIMMED,
                             theCurveFitter.running.lastcomplete >= 0 ? 0 : 1);
    }
}

int CheckConvergenceFailure(const std::string& stage, int dark, double failureVoltage, double successVoltage,
                            CalculationVariables* state, const std::string& why) {
    // A solve that failed without marking the state (result -1 only) fails its stage all the same.
    if (state->iter_all == -1 || CONVERGENTIEFALING == 1) {
        // Where the stage's last state found was refused, the message says why.
        std::string text =
            ui::Format("%s<Convergence failure calculating for V = %f[p3] Volt", ShownVoltage(failureVoltage, 3));
        // Each optional sentence brings its own line break and is added only when it has text, so
        // the message gets no blank lines.
        if (const std::string refused = RefusedStateSentence(3); !refused.empty()) text += "\n" + refused;
        if (!why.empty()) text += "\n" + why;
        VELDOErrorMessage(ui::Format("Calculating %s...", stage), text);
        // The error message above is raised even with the display suppressed; only the state lines
        // are skipped.
        if (SuppressDisplayUpdating == 0) WriteStateLines(ui::Format("No %s calculated (convergence failure)", stage));
        DimAndUndimButtonsAfterCalculationsAreDone();
        StatusMessage(STATUS_STOPPED);
        ui::ProcessDrawEvents();
        return 0;
    }
    StatusMessage(STATUS_OK);
    IlluminationMessage(0, dark);
    // This call comes before the suppression test, so it is made for a suppressed run too; only
    // the state lines and the redraw depend on the flag.
    update_eb_panel(state, 0);
    if (SuppressDisplayUpdating != 0) return 1;
    WriteStateLines(ui::Format("%s[w79q]<%s V = %f[p3] Volt", stage, ShownVoltage(successVoltage, 3)));
    ui::ProcessDrawEvents();
    return 1;
}
