// Saving and restoring the calculation state around batch, recording and fitting runs.
#include "control/calculation_state.h"

#include "control/workpoint_panel.h"
#include "editor/cell_edit.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "ui/ui.h"

void SaveCurrentCalculationState(CalculationState* state) {
    state->cell = zonnecel;
    state->inputset = parameterset1;
    state->actionworkpoint = ReadWorkPoint(WORKPOINT_ACTION_PANEL);
    state->secondworkpoint = ReadWorkPoint(WORKPOINT_SECOND_PANEL);
    state->pausestatus = pausestatus;
    state->QEmode = generatieparameters.QEmode;
    state->numberofphotons = generatieparameters.numberofphotons;
    state->incidentpower = generatieparameters.incidentpower;
    state->Rfront = Rfront;
    state->Tfront = Tfront;
    state->IPV_Mode = IPV_Mode;
    state->Generation_Mode = Generation_Mode;
    state->secondGeneration_Mode = secondGeneration_Mode;
}

void RestoreCalculationState(const CalculationState* state) {
    zonnecel = state->cell;
    parameterset1 = state->inputset;
    WriteWorkPoint(state->actionworkpoint, WORKPOINT_ACTION_PANEL);
    WriteWorkPoint(state->secondworkpoint, WORKPOINT_SECOND_PANEL);
    pausestatus = state->pausestatus;
    generatieparameters.QEmode = state->QEmode;
    generatieparameters.numberofphotons = state->numberofphotons;
    generatieparameters.incidentpower = state->incidentpower;
    Rfront = state->Rfront;
    Tfront = state->Tfront;
    IPV_Mode = state->IPV_Mode;
    Generation_Mode = state->Generation_Mode;
    secondGeneration_Mode = state->secondGeneration_Mode;
    // The action panel's writer showed the front optics of the run; show the restored ones, so that
    // the next accept of the cell panel does not take the run's values into the problem.
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_RFRONT, Rfront);
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_TFRONT, Tfront);
    // The pause switch shows the restored flag too.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_PAUSE, pausestatus);
    prepare_celldef_panel(&zonnecel);
    const std::string problem =
        parameterset1.deffilename.empty() ? std::string(NEW_PROBLEM_TEXT) : parameterset1.deffilename;
    ShowFile(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE, problem);
    ui::ProcessDrawEvents();
}
