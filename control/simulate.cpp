#include "control/simulate.h"

#include "control/calculate.h"
#include "control/metastable_pass.h"
#include "control/requests.h"
#include "control/run_controls.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

void ShowRunInformation(const std::string& label) {
    for (const auto& [panel, control] :
         {std::pair{ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}}) {
        ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, label);
        ui::SetCtrlVal(panel, control, "");
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 1);
    }
}

void HideRunInformation() {
    for (const auto& [panel, control] :
         {std::pair{ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}}) {
        ui::SetCtrlVal(panel, control, "");
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 0);
    }
}

}  // namespace

int lastSimulateResult = 0;

int Simulate(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    if (event != ui::EVENT_COMMIT || panel != actiepanelhandle) return 0;
    // A commit that arrives while a calculation waits in a pause starts nothing.
    if (CalculationIsRunning() != 0) return 0;
    if (eventData2 >= 0) SuppressDisplayUpdating = 0;
    switch (control) {
        case ACTIEPANEL_CALCULATE_SINGLE_SHOT: Calculationmode = 0; break;
        case ACTIEPANEL_CALCULATE_BATCH: Calculationmode = 1; break;
        case ACTIEPANEL_CALCULATE_RECORDING: Calculationmode = 2; break;
        case ACTIEPANEL_CALCULATE_CURVEFIT: Calculationmode = 3; break;
        default: Calculationmode = -1; return 0;
    }
    workpointFromPreviousBatch = 0;
    if (Calculationmode != 0) {
        lastSimulateResult = -1;
        VELDOErrorMessage("Calculation", Calculationmode == 3 ? "Curve fitting calculations are not available yet."
                                                              : "Batch calculations are not available yet.");
        DimAndUndimButtonsAfterCalculationsAreDone();
        return 0;
    }
    ++SingleShotSimulationNumber;
    if (SuppressDisplayUpdating == 0)
        ShowRunInformation(ui::Format("%s[qw*]<Single shot simulation number %i", 119, SingleShotSimulationNumber));
    const int result = calculate_withMeta(nullptr, nullptr);
    lastSimulateResult = result < 0 || RequestedSweepIncomplete != 0 ? -1 : 0;
    HideRunInformation();
    DimAndUndimButtonsAfterCalculationsAreDone();
    return 0;
}

void RegisterRunCallbacks() { ui::RegisterControlCallback("Simulate", Simulate); }
