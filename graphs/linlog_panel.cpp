/*
 * Switches graph axes between linear and logarithmic mapping when the user commits a switch on a
 * panel. Most callbacks tie one switch to one axis of one graph and differ only in those two
 * constants, so a template and a macro generate them. The handlers written out in full drive two
 * graphs together or choose which of two is shown. The state lives in the switches themselves: the
 * scaling helper reads the control each time, so a switch must hold its new value before the
 * helper is called.
 */
#include "graphs/linlog_panel.h"

#include "graphs/axes.h"
#include "model/ids_acpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_viewgradingpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// The graded-property graph of the grading view.
constexpr int kViewGradingGraph = VIEWGRADINGPANEL_GRAPH;

// Reads the switch and sets the axis to match: 1 means logarithmic, any other value linear. The
// switch is read from the same panel as the graph, so both must belong to it.
void ScaleAxis(int panel, int linlogSwitch, int graph, int axis) {
    int value = 0;
    ui::GetCtrlVal(panel, linlogSwitch, value);
    ui::SetAxisMap(panel, graph, axis, value == 1 ? ui::MAP_LOG : ui::MAP_LINEAR);
    ui::ProcessDrawEvents();
}

// The callback of a switch that serves one axis of one graph of its own panel.
template <int Graph, int Axis>
int ScaleOwnGraph(int panel, int control, int event, void*, int, int) {
    // Events other than a commit are ignored. Graph and axis are template arguments because the
    // callback signature has no room for them.
    if (event == ui::EVENT_COMMIT) ScaleAxis(panel, control, Graph, Axis);
    return 0;
}

}  // namespace

// Unlike the callbacks, this takes no event and applies whatever the switch holds now, so other
// code can bring an axis in line with its switch.
void ScaleGraphY(int panel, int linlogSwitch, int graph) { ScaleAxis(panel, linlogSwitch, graph, ui::YAXIS); }

void ScaleGraphX(int panel, int linlogSwitch, int graph) { ScaleAxis(panel, linlogSwitch, graph, ui::XAXIS); }

// Defines an ordinary named function with the callback signature that forwards to the matching
// template instance. The macro is undefined after the list.
#define VELDO_LINLOG_CALLBACK(name, graph, axis)                                                      \
    int name(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) { \
        return ScaleOwnGraph<graph, axis>(panel, control, event, callbackData, eventData1, eventData2); \
    }

// Each line binds a callback name to its graph and axis. The AC names tell the position on the
// panel, which does not follow the graph numbers: top left is graph 3, bottom left 1, top right 4
// and bottom right 2.
VELDO_LINLOG_CALLBACK(SchaalN, EBPANEL_DENSITIES, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalI, EBPANEL_CURRENTS, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalIV, IVPANEL_GRAPH, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalIV_V, IVPANEL_GRAPH, ui::XAXIS)
VELDO_LINLOG_CALLBACK(SchaalRecStroom, IVPANEL_RECOMBINATION_GRAPH, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalC_CV, CVPANEL_CAPACITANCE, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalV_CV, CVPANEL_CAPACITANCE, ui::XAXIS)
VELDO_LINLOG_CALLBACK(SchaalG_GV, CVPANEL_CONDUCTANCE, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalV_GV, CVPANEL_CONDUCTANCE, ui::XAXIS)
VELDO_LINLOG_CALLBACK(SchaalDop, CVPANEL_DOPING, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalCf, CFPANEL_CAPACITANCE, ui::YAXIS)
VELDO_LINLOG_CALLBACK(ACTopLeftLinLog, ACPANEL_GRAPH_3, ui::YAXIS)
VELDO_LINLOG_CALLBACK(ACBottomLeftLinLog, ACPANEL_GRAPH_1, ui::YAXIS)
VELDO_LINLOG_CALLBACK(ACTopRightLinLog, ACPANEL_GRAPH_4, ui::YAXIS)
VELDO_LINLOG_CALLBACK(ACBottomRightLinLog, ACPANEL_GRAPH_2, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalGR, GENERATIONPANEL_GENERATION, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalQE, QEPANEL_GRAPH, ui::YAXIS)
VELDO_LINLOG_CALLBACK(SchaalViewGrading, kViewGradingGraph, ui::YAXIS)

#undef VELDO_LINLOG_CALLBACK

int SchaalGf(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    // One switch for both conductance graphs, so that they share one mode whichever is shown.
    ScaleGraphY(panel, control, CFPANEL_CONDUCTANCE);
    // Both calls read the same control, so the two graphs cannot end up in different modes here.
    ScaleGraphY(panel, control, CFPANEL_CONDUCTANCE_OVER_OMEGA);
    return 0;
}

int OrdinaatGf(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    int value = 0;
    // Reads from the capacitance-frequency panel by its global handle; the panel argument is not
    // used.
    ui::GetCtrlVal(cfpanelhandle, control, value);
    const int overOmega = value == 1 ? 1 : 0;
    // The two visibilities are complements: value 1 gives overOmega = 1, which hides the
    // conductance graph (1 - 1 = 0) and shows the one over omega; any other value does the
    // reverse.
    ui::SetCtrlAttribute(cfpanelhandle, CFPANEL_CONDUCTANCE, ui::ATTR_VISIBLE, 1 - overOmega);
    ui::SetCtrlAttribute(cfpanelhandle, CFPANEL_CONDUCTANCE_OVER_OMEGA, ui::ATTR_VISIBLE, overOmega);
    // The scale button of the graph shown, under it.
    ui::SetCtrlAttribute(cfpanelhandle, CFPANEL_SCALE_CONDUCTANCE, ui::ATTR_VISIBLE, 1 - overOmega);
    ui::SetCtrlAttribute(cfpanelhandle, CFPANEL_SCALE_CONDUCTANCE_OVER_OMEGA, ui::ATTR_VISIBLE, overOmega);
    // Draws the exchanged graphs and buttons at once, after all four attributes are set.
    ui::ProcessDrawEvents();
    return 0;
}

int Schaalft(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    int value = 0;
    // The value comes from whichever of the two switches was used, and is then copied to both.
    ui::GetCtrlVal(panel, control, value);
    // Both occupation graphs, on the energy-band and the generation panel, go into one mode.
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_LINLOG, value);
    // Both switches must be set before the scaling below, since ScaleGraphY reads each panel's own
    // switch rather than this value.
    ui::SetCtrlVal(generationpanelhandle, GENERATIONPANEL_OCCUPATION_LINLOG, value);
    // Called once the switches agree and before either axis is mapped, with the shared plot limits
    // of the occupation graphs.
    SetftAxisFormat(f_tPlotMin, f_tPlotMax);
    ScaleGraphY(generationpanelhandle, GENERATIONPANEL_OCCUPATION_LINLOG, GENERATIONPANEL_OCCUPATIONS);
    ScaleGraphY(ebpanelhandle, EBPANEL_OCCUPATION_LINLOG, EBPANEL_OCCUPATIONS);
    return 0;
}

void RegisterLinLogCallbacks() {
    // Pairs each callback with the name it is registered under. A callback added to this file
    // needs an entry here too, or this function will not register it.
    const struct {
        const char* name;
        ui::ControlCallback fn;
    } callbacks[] = {
        {"SchaalN", SchaalN},
        {"SchaalI", SchaalI},
        {"Schaalft", Schaalft},
        {"SchaalIV", SchaalIV},
        {"SchaalIV_V", SchaalIV_V},
        {"SchaalRecStroom", SchaalRecStroom},
        {"SchaalC_CV", SchaalC_CV},
        {"SchaalV_CV", SchaalV_CV},
        {"SchaalG_GV", SchaalG_GV},
        {"SchaalV_GV", SchaalV_GV},
        {"SchaalDop", SchaalDop},
        {"SchaalCf", SchaalCf},
        {"SchaalGf", SchaalGf},
        {"OrdinaatGf", OrdinaatGf},
        {"ACTopLeftLinLog", ACTopLeftLinLog},
        {"ACBottomLeftLinLog", ACBottomLeftLinLog},
        {"ACTopRightLinLog", ACTopRightLinLog},
        {"ACBottomRightLinLog", ACBottomRightLinLog},
        {"SchaalGR", SchaalGR},
        {"SchaalQE", SchaalQE},
        {"SchaalViewGrading", SchaalViewGrading},
    };
    // The table is needed only during this loop; it hands over each name with its function
    // pointer.
    for (const auto& c : callbacks) ui::RegisterControlCallback(c.name, c.fn);
}
