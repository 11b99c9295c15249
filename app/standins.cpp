#include "app/standins.h"

#include "app/panels.h"
#include "ui/ui.h"

namespace {

// Controls of the resistance block of the action panel.
constexpr int kSeriesSwitch = 115;
constexpr int kSeries = 24;
constexpr int kShuntSwitch = 2;
constexpr int kShuntResistance = 23;
constexpr int kShuntConductance = 22;
constexpr int kShuntBlock = 19;
constexpr int kResistanceBlock = 20;

}  // namespace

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

int Rsh_Gsh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    const int a = actiepanelhandle;
    double r = 0.0;
    double g = 0.0;
    if (control == kShuntResistance) {
        ui::GetCtrlVal(a, kShuntResistance, r);
        if (r < 1e-6) {
            r = 1e-6;
            g = 1e6;
        } else {
            g = 1.0 / r;
        }
    } else {
        ui::GetCtrlVal(a, kShuntConductance, g);
        r = g < 1e-30 ? 1e30 : 1.0 / g;
    }
    ui::SetCtrlVal(a, kShuntResistance, r);
    ui::SetCtrlVal(a, kShuntConductance, g);
    return 0;
}

int DimSeriesresistance(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    const int a = actiepanelhandle;
    int series = 0;
    int shunt = 0;
    ui::GetCtrlVal(a, kSeriesSwitch, series);
    ui::GetCtrlVal(a, kShuntSwitch, shunt);
    ui::SetCtrlAttribute(a, kSeries, ui::ATTR_DIMMED, series == 1 ? 0 : 1);
    for (int c : {kShuntResistance, kShuntConductance, kShuntBlock})
        ui::SetCtrlAttribute(a, c, ui::ATTR_DIMMED, shunt == 1 ? 0 : 1);
    ui::SetCtrlAttribute(a, kResistanceBlock, ui::ATTR_DIMMED, series == 1 || shunt == 1 ? 0 : 1);
    return 0;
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
