// The curve-information window and its toggles.
#include "graphs/curve_info_panel.h"

#include <array>
#include <string>
#include <utility>

#include "graphs/curve_identification_panel.h"
#include "graphs/scale_popup_panel.h"
#include "model/ids_curveinfo.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// Keeps one on/off state, CurveInformation, in step with a toggle on each listed result panel, and
// fills the information window from the graph cursor. SetCurveInfo is the place where a change
// spreads to the toggles, and closing the window goes through it too. UpdateMarker does nothing
// until that state is 1.
constexpr int kOnColour = 0xFF0000;
constexpr int kOffColour = 0x000000;

// Built anew at each call, so that it pairs the toggle ids with the panel handles as they are at
// that moment.
std::array<std::pair<int, int>, 11> Toggles() {
    return {{{ebpanelhandle, 3},
             {ivpanelhandle, 7},
             {cvpanelhandle, 5},
             {cfpanelhandle, 3},
             {qepanelhandle, 3},
             {acpanelhandle, 7},
             {generationpanelhandle, 7},
             {recresultpanelhandle, 10},
             {ASpanelhandle, 8},
             {scriptplotpanelhandle, 10},
             {curvefitplotpanelhandle, 7}}};
}

}  // namespace

int CurveInfoToggle(int panel) {
    for (const auto& [p, toggle] : Toggles())
        if (p != 0 && p == panel) return toggle;
    return 0;
}

int UpdateMarker(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || CurveInformation != 1) return 0;
    int plot = ui::NO_PLOT, point = -1;
    ui::GetGraphCursorIndex(panel, control, 1, plot, point);
    // A negative plot or point means that the cursor is on no curve point; the window then keeps
    // its earlier texts.
    if (plot < 0 || point < 0) return 0;
    std::string title, curve, pointText, xName, yName;
    int p = panel, c = control;
    // The panel and the control are swapped together, before both identification calls, so that
    // title and curve refer to the same graph.
    if (panel == curvefitplotpanelhandle && measurement_graph_duplicated != 0) {
        p = originalpanelh;
        c = originalcontrol;
    }
    IdentifyGraph(p, c, title, xName, yName);
    IdentifyCurve(p, c, plot, curve, xName, yName, pointText, point);
    ui::ResetTextBox(curveinfohandle, CURVEINFO_GRAPH, title);
    ui::ResetTextBox(curveinfohandle, CURVEINFO_CURVE, curve);
    ui::ResetTextBox(curveinfohandle, CURVEINFO_POINT, pointText);
    ui::DisplayPanel(curveinfohandle);
    return 0;
}

int SetCurveInfo(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int on = 0;
    ui::GetCtrlVal(panel, control, on);
    CurveInformation = on == 1 ? 1 : 0;
    const int colour = CurveInformation == 1 ? kOnColour : kOffColour;
    if (CurveInformation != 1 && curveinfohandle > 0) ui::HidePanel(curveinfohandle);
    for (const auto& [p, toggle] : Toggles()) {
        // A panel without a valid handle, or without this control, is passed over so that the
        // remaining toggles are still updated.
        if (p <= 0 || !ui::ControlExists(p, toggle)) continue;
        ui::SetCtrlVal(p, toggle, CurveInformation);
        ui::SetCtrlAttribute(p, toggle, ui::ATTR_TEXT_COLOR, colour);
    }
    return 0;
}

int CurveInfoPanelCallBack(int, int event, void*, int, int) {
    if (event != ui::EVENT_CLOSE || CurveInformation != 1) return 0;
    CurveInformation = 0;
    const int toggle = CurveInfoToggle(ebpanelhandle);
    // The toggle must be cleared before the call below: SetCurveInfo takes the new state from this
    // control, and a 1 left in it would switch the information on again.
    ui::SetCtrlVal(ebpanelhandle, toggle, 0);
    SetCurveInfo(ebpanelhandle, toggle, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

void RegisterCurveInfoCallbacks() {
    ui::RegisterControlCallback("UpdateMarker", UpdateMarker);
    ui::RegisterControlCallback("SetCurveInfo", SetCurveInfo);
    ui::RegisterPanelCallback("CurveInfoPanelCallBack", CurveInfoPanelCallBack);
}
