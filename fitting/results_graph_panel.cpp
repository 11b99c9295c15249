// The curve-fitting results panel: its opening from the action panel, its two rings and the redraw
// of its graph, or of a copy of a measured characteristic's result graph in its place.
#include "fitting/results_graph_panel.h"

#include <string>

#include "fitting/results_graph.h"
#include "graphs/axes.h"
#include "graphs/curve_identification_panel.h"
#include "graphs/scale_popup_panel.h"
#include "model/curve_fitter.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "ui/ui.h"

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Graphs of the C-V and C-f panels, as the panel resource numbers them.
constexpr int kCVCapacitance = 9;
// Control numbers are unique within one panel only: 12 is conductance on the C-V panel but
// capacitance on the C-f panel, so a number must travel together with its panel handle.
constexpr int kCVConductance = 12;
constexpr int kCVMottSchottky = 2;
constexpr int kCfCapacitance = 12;
constexpr int kCfConductance = 11;
constexpr int kCfConductanceOverOmega = 13;
constexpr int kCfImpedance = 10;

// The value stored with each label is the axis code, which RingValue later reads back; the
// position in the ring carries no meaning.
void FillRing(int control, const CurveFitChoices& choices) {
    const int panel = curvefitplotpanelhandle;
    ui::ClearListCtrl(panel, control);
    for (const auto& [label, value] : choices) ui::InsertListItem(panel, control, -1, label, ui::Value(value));
}

int RingValue(int control) {
    int value = 0;
    ui::GetCtrlVal(curvefitplotpanelhandle, control, value);
    return value;
}

// Looks a plot of the results graph up in the plot list.
bool LookUpCurveFitPlot(int plotHandle, int pointIndex, PlotListPoint& point) {
    // Handles are compared with those stored when the graph was last drawn. Once the matching
    // curve is found the search ends, even if the point index is out of range.
    for (const CurveFitPlotItem* item = theCurveFitter.plotlist.get(); item != nullptr; item = item->next.get()) {
        if (item->plothandle != plotHandle) continue;
        if (pointIndex < 0 || pointIndex >= item->npoints) return false;
        point.x = item->xdata[At(pointIndex)];
        point.y = item->ydata[At(pointIndex)];
        point.xname = item->xname;
        point.yname = item->yname;
        return true;
    }
    return false;
}

}  // namespace

// Type codes come in groups that share one graph: pairs up to 16, then 17 to 20 together. An
// unknown code returns false with both outputs set to 0.
bool CurveFitSourceGraph(int type, int& panel, int& control) {
    panel = control = 0;
    switch (type) {
        case 1:
        case 2: panel = ivpanelhandle, control = IVPANEL_GRAPH; break;
        case 3:
        case 4: panel = cvpanelhandle, control = kCVCapacitance; break;
        case 5:
        case 6: panel = cvpanelhandle, control = kCVConductance; break;
        case 7:
        case 8: panel = cvpanelhandle, control = kCVMottSchottky; break;
        case 9:
        case 10: panel = cfpanelhandle, control = kCfCapacitance; break;
        case 11:
        case 12: panel = cfpanelhandle, control = kCfConductance; break;
        case 13:
        case 14: panel = cfpanelhandle, control = kCfConductanceOverOmega; break;
        case 15:
        case 16: panel = cfpanelhandle, control = kCfImpedance; break;
        case 17:
        case 18:
        case 19:
        case 20: panel = qepanelhandle, control = QEPANEL_GRAPH; break;
        default: return false;
    }
    return true;
}

void ProposeCurveFitPlotOrdinateChoices(const CurveFitter& curvefit, int abscissa) {
    const int panel = curvefitplotpanelhandle;
    ui::ClearListCtrl(panel, CURVEFITPLOTPANEL_ORDINATE);
    // A measurement abscissa shows a copied graph and has no ordinate, so the ring is left empty
    // and hidden. RefreshCurveFitGraph makes the same test before it reads the ring.
    if (abscissa >= CF_AXIS_MEASUREMENT) {
        ui::SetCtrlAttribute(panel, CURVEFITPLOTPANEL_ORDINATE, ui::ATTR_VISIBLE, 0);
        return;
    }
    ui::SetCtrlAttribute(panel, CURVEFITPLOTPANEL_ORDINATE, ui::ATTR_VISIBLE, 1);
    FillRing(CURVEFITPLOTPANEL_ORDINATE, CurveFitOrdinateChoices(curvefit, abscissa));
}

// The abscissa ring must be filled first, because its current value decides what the ordinate ring
// offers.
void PrepareCurveFitResultsPanel(const CurveFitter& curvefit) {
    FillRing(CURVEFITPLOTPANEL_ABSCISSA, CurveFitAbscissaChoices(curvefit));
    ProposeCurveFitPlotOrdinateChoices(curvefit, RingValue(CURVEFITPLOTPANEL_ABSCISSA));
}

// Redraws from scratch: it removes the old curves and any copied graph, reads the rings, has the
// view built, and then either copies a measurement graph or plots the list. It ignores its panel
// and control arguments except to see whether the abscissa ring was the one changed.
int RefreshCurveFitGraph(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = curvefitplotpanelhandle;
    const int graph = CURVEFITPLOTPANEL_GRAPH;
    // The list goes together with the plots, since its stored handles refer to plots that the next
    // call deletes.
    ClearCurveFitPlotList(theCurveFitter.plotlist);
    ui::DeleteGraphPlot(p, graph, -1);
    ui::SetCtrlAttribute(p, CURVEFITPLOTPANEL_LEGEND, ui::ATTR_VISIBLE, 0);
    ui::SetCtrlAttribute(p, graph, ui::ATTR_VISIBLE, 1);
    // `duplicatecontrol` refers to an existing copy only while the flag is set. The old copy has
    // to go before a new one overwrites the handle, or it would stay on the panel with nothing
    // referring to it.
    if (measurement_graph_duplicated != 0) ui::DiscardCtrl(p, duplicatecontrol);
    measurement_graph_duplicated = 0;

    const int abscissa = RingValue(CURVEFITPLOTPANEL_ABSCISSA);
    // The ordinate ring is rebuilt only when the abscissa changed, because rebuilding clears the
    // user's choice. It must happen before the ordinate is read below.
    if (panel == p && control == CURVEFITPLOTPANEL_ABSCISSA)
        ProposeCurveFitPlotOrdinateChoices(theCurveFitter, abscissa);
    const int ordinate = abscissa >= CF_AXIS_MEASUREMENT ? 0 : RingValue(CURVEFITPLOTPANEL_ORDINATE);
    const CurveFitView view = BuildCurveFitView(theCurveFitter, abscissa, ordinate);

    if (view.measurementGraph) {
        measurement_graph_duplicated = 1;
        // The plot graph is hidden, not removed: its position and size are read below so that the
        // copy takes exactly its place.
        ui::SetCtrlAttribute(p, graph, ui::ATTR_VISIBLE, 0);
        int source = 0, sourceGraph = 0;
        CurveFitSourceGraph(view.measurementType, source, sourceGraph);
        // Records which graph the copy was made from.
        originalpanelh = source;
        originalcontrol = sourceGraph;
        int top = 0, left = 0, height = 0, width = 0;
        ui::GetCtrlAttributeInt(p, graph, ui::ATTR_TOP, top);
        ui::GetCtrlAttributeInt(p, graph, ui::ATTR_LEFT, left);
        ui::GetCtrlAttributeInt(p, graph, ui::ATTR_HEIGHT, height);
        ui::GetCtrlAttributeInt(p, graph, ui::ATTR_WIDTH, width);
        duplicatecontrol = ui::DuplicateCtrl(source, sourceGraph, p, "", top, left);
        ui::SetCtrlAttribute(p, duplicatecontrol, ui::ATTR_HEIGHT, height);
        ui::SetCtrlAttribute(p, duplicatecontrol, ui::ATTR_WIDTH, width);
        ui::SetCtrlAttribute(p, duplicatecontrol, ui::ATTR_ZPLANE_POSITION, -1);
        ui::SetAxisMap(p, duplicatecontrol, ui::YAXIS, view.yMap != 0 ? ui::MAP_LOG : ui::MAP_LINEAR);
        ui::SetCtrlVal(p, CURVEFITPLOTPANEL_LOG_Y, view.yMap != 0 ? 1 : 0);
        ui::AxisInfo x;
        // The x scale follows the source graph as it stands now, while the y scale comes from the
        // first measurement of the type. The two log switches are set to match.
        ui::GetAxisInfo(source, sourceGraph, ui::XAXIS, x);
        ui::SetAxisMap(p, duplicatecontrol, ui::XAXIS, x.map);
        ui::SetCtrlVal(p, CURVEFITPLOTPANEL_LOG_X, x.map == ui::MAP_LOG ? 1 : 0);
        return 0;
    }

    ui::SetAxisMap(p, graph, ui::YAXIS, view.yMap != 0 ? ui::MAP_LOG : ui::MAP_LINEAR);
    ui::SetCtrlVal(p, CURVEFITPLOTPANEL_LOG_Y, view.yMap);
    ui::SetAxisMap(p, graph, ui::XAXIS, view.xMap != 0 ? ui::MAP_LOG : ui::MAP_LINEAR);
    ui::SetCtrlVal(p, CURVEFITPLOTPANEL_LOG_X, view.xMap);
    // Trial indexes are whole numbers, so no decimals are shown.
    if (view.xIsIteration) ui::SetAxisFormat(p, graph, ui::XAXIS, ui::FORMAT_DECIMAL, 0);

    // k walks the colours in step with the list. This relies on BuildCurveFitView adding exactly
    // one colour for each item it links.
    std::size_t k = 0;
    for (CurveFitPlotItem* item = theCurveFitter.plotlist.get(); item != nullptr; item = item->next.get(), ++k) {
        const int colour = kleur[At(view.colours[k])];
        // Storing the handle is what lets LookUpCurveFitPlot trace a plot back to its data and
        // names.
        item->plothandle = ui::PlotXY(p, graph, item->xdata.data(), item->ydata.data(), item->npoints,
                                      ui::CONNECTED_POINTS, ui::POINT_EMPTY_CIRCLE, ui::LINE_SOLID, colour);
    }
    if (!view.legend.empty()) {
        ui::SetCtrlAttribute(p, CURVEFITPLOTPANEL_LEGEND, ui::ATTR_VISIBLE, 1);
        ui::ClearListCtrl(p, CURVEFITPLOTPANEL_LEGEND);
        for (const CurveFitLegendEntry& e : view.legend)
            ui::InsertListItem(p, CURVEFITPLOTPANEL_LEGEND, -1, e.text, ui::Value(e.colour));
        if (!view.xIsIteration) ui::SetAxisFormat(p, graph, ui::XAXIS, ui::FORMAT_SCIENTIFIC, 2);
    }
    ui::SetAxisName(p, graph, ui::XAXIS, view.xTitle);
    ui::SetAxisName(p, graph, ui::YAXIS, view.yTitle);
    ui::SetGraphTitle(p, graph, view.graphTitle);
    int format = 0, precision = 0;
    // This function, unlike the ui one of the same name, works out a format from the data range
    // and scale. Only the format is used; -1 is passed in place of the precision.
    SetAxisFormat(view.ymin, view.ymax, view.yMap, &format, &precision);
    ui::SetAxisFormat(p, graph, ui::YAXIS, format, -1);
    // The x range was gathered only for a parameter abscissa; for the iteration it still holds
    // 1e99 and -1e99, and the whole-number format set earlier must stay.
    if (!view.xIsIteration) {
        SetAxisFormat(view.xmin, view.xmax, view.xMap, &format, &precision);
        ui::SetAxisFormat(p, graph, ui::XAXIS, format, -1);
    }
    return 0;
}

// Fills the rings and draws the graph before the panels are swapped, so the results panel appears
// with its contents in place.
int show_curvefitting_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    PrepareCurveFitResultsPanel(theCurveFitter);
    // Poses as a change of the ordinate ring: the preparation has just filled that ring, and
    // naming the abscissa ring would fill it a second time.
    RefreshCurveFitGraph(curvefitplotpanelhandle, CURVEFITPLOTPANEL_ORDINATE, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::HidePanel(panel);
    ui::DisplayPanel(curvefitplotpanelhandle);
    return 0;
}

// Ties the two handlers to their callback names. The lookup function is local to this unit, so the
// pointer set last is the way for other code to reach it.
void RegisterCurveFitResultsCallbacks() {
    ui::RegisterControlCallback("show_curvefitting_panel", show_curvefitting_panel);
    ui::RegisterControlCallback("RefreshCurveFitGraph", RefreshCurveFitGraph);
    curveFitPlotLookup = LookUpCurveFitPlot;
}
