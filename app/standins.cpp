#include "app/standins.h"

#include "app/numerical_panel.h"
#include "app/panels.h"
#include "app/status.h"
#include "model/startup.h"
#include "ui/ui.h"

void ProcessCommandLine(int argc, char** argv) {
    // Stand-in until the problem, settings and script loaders exist.
    (void)argc;
    (void)argv;
}

void InitialiseBlueButton() {
    // Stand-in until the cell definition editor exists: no navigator list, nothing open.
}

// The panel sizes recorded for a screen. Stand-in until the panel-size reader exists: no line is
// applied, every entry of `scales` stays empty.
int SetPanelDimensions(int fileHandle, PanelScales& scales) {
    (void)fileHandle;
    (void)scales;
    return -2;
}

// The text appearance of the panels. Stand-in until it exists: the resource's texts are kept.
void SetTextAppearancesAllPanels(const PanelScales& scales) { (void)scales; }

int DimCutoffWavelength(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    // Stand-in until the action panel's illumination controls exist.
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}

void DimUnDimActionButtons() {
    // Stand-in until the action panel's run buttons exist: only the status shows missing files.
    if (AllFilesFound == 0) StatusMessage(STATUS_UNFOUND_FILES);
}

// Stand-ins until the action panel's rules exist: the control keeps what was written.
int UpdateIllumination(int, int, int, void*, int, int) { return 0; }
int UpdateNumberOfPoints(int, int, int, void*, int, int) { return 0; }
int LogarithmicIncrement(int, int, int, void*, int, int) { return 0; }
int SideIllumination(int, int, int, void*, int, int) { return 0; }

void DimScreenUpdatingPanels(int kind) {
    // Stand-in until the result panels' busy state exists.
    (void)kind;
}

int ToggleQECalculationModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    DimSetToVELDODefaultsButton(panel, control, event, callbackData, eventData1, eventData2);
    constexpr int kQEMode = 7;
    constexpr int kQEPower = 48;
    constexpr int kQEPhotons = 51;
    int mode = 0;
    ui::GetCtrlVal(panel, kQEMode, mode);
    if (mode == 1 || mode == 0) {
        ui::SetCtrlAttribute(panel, kQEPower, ui::ATTR_DIMMED, mode == 1 ? 1 : 0);
        ui::SetCtrlAttribute(panel, kQEPhotons, ui::ATTR_DIMMED, mode == 1 ? 0 : 1);
    }
    return 0;
}
