#include "app/numerical_panel.h"

#include "app/panels.h"
#include "model/input_set.h"
#include "ui/ui.h"

bool NWSettingsEqualDefaults(const NWAnalysisSettings& nw) {
    const NWAnalysisSettings& d = DefaultParameters.nw;
    return nw.side == d.side && nw.layer == d.layer && nw.points == d.points && nw.order_middle == d.order_middle &&
           nw.order_edge == d.order_edge && nw.defect == d.defect && nw.level == d.level && nw.ehType == d.ehType &&
           nw.constant_epsilon == d.constant_epsilon && nw.epsilonMode == d.epsilonMode;
}

void CheckNumericalParametersWithDefaultValues(const ConvergenceParameters& block, const GenerationParameters& generation) {
    DefaultParametersRecord& d = DefaultParameters;
    d.allAtDefaults = 1;
    d.nwAtDefaults = 1;
    d.convergenceAtDefaults = 1;
    const bool numericalEqual = generation.incidentpower == d.incidentpower &&
                                generation.numberofphotons == d.numberofphotons && generation.QEmode == d.QEmode &&
                                block == d.convergence;
    if (numericalEqual) {
        ui::SetCtrlAttribute(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 1);
    } else {
        d.convergenceAtDefaults = 0;
        d.allAtDefaults = 0;
        ui::SetCtrlAttribute(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 0);
    }
    if (!NWSettingsEqualDefaults(NW)) {
        d.allAtDefaults = 0;
        d.nwAtDefaults = 0;
    }
}

int DimSetToVELDODefaultsButton(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    DefaultParameters.convergenceAtDefaults = 0;
    DefaultParameters.allAtDefaults = 0;
    ui::SetCtrlAttribute(panel, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 0);
    return 0;
}

int ToggleRecalculateMesh(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    DimSetToVELDODefaultsButton(panel, control, event, nullptr, 0, 0);
    int adaptive = 0;
    ui::GetCtrlVal(panel, control, adaptive);
    parameterset1.convParas.recalculate_mesh = adaptive;
    for (int c : {NUMERICALPANEL_MAX_MESH_CHANGES, NUMERICALPANEL_MAX_RATIO, NUMERICALPANEL_MIN_RATIO,
                  NUMERICALPANEL_GENERATION_LIMIT, NUMERICALPANEL_RECOMBINATION_LIMIT})
        ui::SetCtrlAttribute(panel, c, ui::ATTR_DIMMED, 1 - adaptive);
    return 0;
}

void RegisterNumericalPanelCallbacks() {
    ui::RegisterControlCallback("DimSetToVELDODefaultsButton", DimSetToVELDODefaultsButton);
    ui::RegisterControlCallback("ToggleRecalculateMesh", ToggleRecalculateMesh);
}
