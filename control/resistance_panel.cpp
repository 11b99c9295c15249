// The series resistance and shunt controls of the action panel.
#include "control/resistance_panel.h"

#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// Controls of the resistance block of the action panel.
constexpr int kSeriesSwitch = ACTIEPANEL_RS_ON;
constexpr int kSeries = ACTIEPANEL_RS;
constexpr int kShuntSwitch = ACTIEPANEL_GSH_ON;
constexpr int kShuntResistance = ACTIEPANEL_RSH;
constexpr int kShuntConductance = ACTIEPANEL_GSH;
constexpr int kShuntBlock = 19;
constexpr int kResistanceBlock = 20;

}  // namespace

int Rsh_Gsh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    // Events other than a commit leave both fields as they are.
    if (event != ui::EVENT_COMMIT) return 0;
    const int a = actiepanelhandle;
    double r = 0.0;
    double g = 0.0;
    if (control == kShuntResistance) {
        ui::GetCtrlVal(a, kShuntResistance, r);
        // The floor keeps the reciprocal finite: an entry of 0 comes back as 1e-6 with conductance
        // 1e6, while an entry of 50 gives 0.02.
        if (r < 1e-6) {
            r = 1e-6;
            g = 1e6;
        } else {
            g = 1.0 / r;
        }
    } else {
        ui::GetCtrlVal(a, kShuntConductance, g);
        // The test comes before the division, so a conductance of 0 stays 0 and shows 1e30 as its
        // resistance.
        r = g < 1e-30 ? 1e30 : 1.0 / g;
    }
    // Both fields are written, the edited one too, so that a raised resistance replaces what was
    // typed.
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
    // Both switches are read afresh whichever control fired, so the dimming follows the panel's
    // present state and not the event.
    ui::GetCtrlVal(a, kSeriesSwitch, series);
    ui::GetCtrlVal(a, kShuntSwitch, shunt);
    ui::SetCtrlAttribute(a, kSeries, ui::ATTR_DIMMED, series == 1 ? 0 : 1);
    for (int c : {kShuntResistance, kShuntConductance, kShuntBlock})
        ui::SetCtrlAttribute(a, c, ui::ATTR_DIMMED, shunt == 1 ? 0 : 1);
    // With the series switch off and the shunt switch on, the series field is dimmed but the
    // shared block stays enabled.
    ui::SetCtrlAttribute(a, kResistanceBlock, ui::ATTR_DIMMED, series == 1 || shunt == 1 ? 0 : 1);
    return 0;
}

void RegisterResistanceCallbacks() {
    ui::RegisterControlCallback("Rsh_Gsh", Rsh_Gsh);
    ui::RegisterControlCallback("DimSeriesresistance", DimSeriesresistance);
}
