// The graph legend.
#include "graphs/legend_panel.h"

#include <array>
#include <string>

#include "graphs/curve_identification_panel.h"
#include "graphs/scale_popup_panel.h"
#include "model/ids_acpanel.h"
#include "model/ids_aspanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_legendpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_recresultpanel.h"
#include "model/ids_scriptplotpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/simulation_record.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Curve items carry their plot handle as value, and only positive handles are listed, so -1 cannot
// collide with a curve.
constexpr int kSeparatorValue = -1;

int ItemCount() {
    int n = 0;
    ui::GetNumListItems(legendpanelhandle, LEGENDPANEL_LIST, n);
    return n;
}

// A value that does not hold an int counts as a separator, so it is never used as a plot handle.
int ItemValue(int index) {
    ui::Value v = 0;
    ui::GetValueFromIndex(legendpanelhandle, LEGENDPANEL_LIST, index, v);
    return std::holds_alternative<int>(v) ? std::get<int>(v) : kSeparatorValue;
}

bool IsSeparator(int index) { return ItemValue(index) == kSeparatorValue; }

// Index -1 appends at the end of the list, which keeps the items in the order in which the graphs
// are added.
void AddSeparator() {
    ui::InsertListItem(legendpanelhandle, LEGENDPANEL_LIST, -1, std::string(1, ui::LIST_ESC) + "m-", kSeparatorValue);
}

// The graph of item `index`: on the energy-band panel the separators before it move it on.
int GraphOfItem(int panel, int index) {
    // Panels other than the energy-band panel list a single graph, so the item's position does not
    // matter there.
    int graph = SelectFirstGraphctrlFromGraphpanel(panel);
    if (panel != ebpanelhandle) return graph;
    // Each separator before the item moves one graph on. With three band curves at 0 to 2 and a
    // separator at 3, item 4 belongs to the densities; an item after the second separator belongs
    // to the currents.
    for (int i = 0; i < index; ++i)
        if (IsSeparator(i)) graph = graph == EBPANEL_BANDS ? EBPANEL_DENSITIES : EBPANEL_CURRENTS;
    return graph;
}

// The full identification text of a plot; a copied graph on the curve-fitting panel is asked
// about as the graph it was copied from.
std::string CurveName(int panel, int graph, int plot) {
    // Only the panel and graph are swapped for the originals; the plot handle is passed on as it
    // is, so it must identify the curve there too.
    int p = panel, g = graph;
    if (panel == curvefitplotpanelhandle && measurement_graph_duplicated != 0) {
        p = originalpanelh;
        g = originalcontrol;
    }
    std::string text, point;
    IdentifyCurve(p, g, plot, text, std::string(), std::string(), point, 0);
    return text;
}

// Reads back the panel handle that FillLegendList stored in the legend itself. The callbacks
// depend on it, because their own panel argument is not the panel that holds the curves.
int LegendPanel() {
    int panel = 0;
    ui::GetCtrlVal(legendpanelhandle, LEGENDPANEL_PANEL, panel);
    return panel;
}

// A handle of zero or below stands for a curve that is not drawn and is skipped, so callers can
// pass sibling handles unchecked.
void SetVisible(int panel, int graph, int plot, int visible) {
    if (plot > 0) ui::SetPlotVisible(panel, graph, plot, visible != 0);
}

}  // namespace

int SelectFirstGraphctrlFromGraphpanel(int panel) {
    // Tested first, so that a zero argument cannot match a panel handle that is itself still zero.
    if (panel == 0) return -1;
    if (panel == ebpanelhandle) return EBPANEL_BANDS;
    if (panel == ivpanelhandle) return IVPANEL_GRAPH;
    if (panel == cvpanelhandle) return CVPANEL_CAPACITANCE;
    if (panel == cfpanelhandle) return CFPANEL_CAPACITANCE;
    if (panel == qepanelhandle) return QEPANEL_GRAPH;
    if (panel == acpanelhandle) return ACPANEL_GRAPH_3;
    if (panel == ASpanelhandle) return ASPANEL_GRAPH;
    if (panel == recresultpanelhandle) return RECRESULTPANEL_GRAPH;
    if (panel == scriptplotpanelhandle) return SCRIPTPLOTPANEL_GRAPH;
    if (panel == curvefitplotpanelhandle)
        return measurement_graph_duplicated != 0 ? duplicatecontrol : CURVEFITPLOTPANEL_GRAPH;
    return -1;
}

int FillLegendList(int panel) {
    const int graph = SelectFirstGraphctrlFromGraphpanel(panel);
    if (graph < 0) return -1;
    // Must come before the closing call of LegendListClicking, which takes the panel to redraw
    // from this control.
    ui::SetCtrlVal(legendpanelhandle, LEGENDPANEL_PANEL, panel);
    ui::SetCtrlAttribute(legendpanelhandle, LEGENDPANEL_LIST, ui::ATTR_CHECK_MODE, 1);
    ui::ClearListCtrl(legendpanelhandle, LEGENDPANEL_LIST);
    AddListItemsToLegendList(panel, graph);
    if (panel == ebpanelhandle) {
        // GraphOfItem and RefreshGraphsFromLegend count these separators to find the graph of a
        // curve. Both separators are added even when a graph has no curves; leaving one out would
        // assign later curves to the wrong graph.
        AddSeparator();
        AddListItemsToLegendList(panel, EBPANEL_DENSITIES);
        AddSeparator();
        AddListItemsToLegendList(panel, EBPANEL_CURRENTS);
    }
    if (ItemCount() > 0) ui::SetCtrlIndex(legendpanelhandle, LEGENDPANEL_LIST, 0);
    // A simulated selection change shows the name of the current item and applies the marks, which
    // also brings the sibling graphs in line with the main graph.
    LegendListClicking(legendpanelhandle, LEGENDPANEL_LIST, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    return 0;
}

void AddListItemsToLegendList(int panel, int graph) {
    const std::string bg = std::string(1, ui::LIST_ESC) + "bg";
    for (int plot : ui::GetGraphPlots(panel, graph)) {
        // The first handle that is not positive, or that has no plot information, ends the listing
        // rather than being skipped.
        if (plot <= 0) break;
        const ui::PlotInfo* info = ui::GetPlotInfo(panel, graph, plot);
        if (info == nullptr) break;
        const bool visible = info->visible;
        const int colour = info->color;
        std::string name = CurveName(panel, graph, plot);
        // The list shows only the first line of the identification; LegendListClicking puts the
        // full text in the text box.
        const std::size_t cut = name.find('\n');
        if (cut != std::string::npos) name.resize(cut);
        std::string label;
        // The three spaces are drawn on a background of the curve's colour and form the swatch;
        // the second background code returns to white for the name.
        ui::Fmt(label, "%s<%s%x[w6]   %s%x[w6]: %s", bg, colour, bg, 0xFFFFFF, name);
        // Counted before the insertion, this is the position the appended item will get: with four
        // items at 0 to 3 the new one is item 4.
        const int index = ItemCount();
        ui::InsertListItem(legendpanelhandle, LEGENDPANEL_LIST, -1, label, plot);
        // The mark starts from the plot's present visibility, so the refresh after filling leaves
        // the main graph as it was.
        ui::CheckListItem(legendpanelhandle, LEGENDPANEL_LIST, index, visible ? 1 : 0);
    }
}

int RefreshGraphsFromLegend(int panel) {
    int graph = SelectFirstGraphctrlFromGraphpanel(panel);
    if (graph < 0) return 0;
    const int n = ItemCount();
    for (int i = 0; i < n; ++i) {
        const int plot = ItemValue(i);
        if (plot == kSeparatorValue) {
            // Keeps the graph in step with the separators during the walk, by the same rule as
            // GraphOfItem: bands, then densities, then currents.
            if (panel == ebpanelhandle) graph = graph == EBPANEL_BANDS ? EBPANEL_DENSITIES : EBPANEL_CURRENTS;
            continue;
        }
        int checked = 0;
        ui::IsListItemChecked(legendpanelhandle, LEGENDPANEL_LIST, i, checked);
        SetVisible(panel, graph, plot, checked);
        // The siblings get the same mark, found through the handle on the main graph; panels
        // without siblings are left alone by the callee.
        SetGraphVisibilityOfSiblings(panel, graph, plot, checked);
    }
    return 0;
}

// The graph argument is unused because the handle is always looked up among the curves of the
// panel's main graph. The lookup fills two parallel arrays, handles and graphs, which the last
// loop applies pairwise.
void SetGraphVisibilityOfSiblings(int panel, int, int plot, int visible) {
    // Slots left at -1 are skipped at the end, so a plot that is found nowhere changes nothing.
    std::array<int, 3> siblings{-1, -1, -1};
    std::array<int, 3> graphs{0, 0, 0};
    if (panel == cvpanelhandle) {
        graphs = {CVPANEL_MOTT_SCHOTTKY, CVPANEL_CONDUCTANCE, CVPANEL_DOPING};
        // Simulated curves are searched first and measurements only when no record owns the
        // handle.
        const SimulationRecord* r = pointer_naar_eerste.get();
        while (r != nullptr && r->cvcapplothandle != plot) r = r->next.get();
        if (r != nullptr) {
            siblings = {r->cvMottplothandle, r->cvconplothandle, r->cvNplothandle};
        } else {
            // The measurement list ends at a null pointer or at the first entry with a negative
            // listindex.
            for (const Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get())
                if (m->type == MEAS_CV && m->cvmeasdata && m->cvmeasdata->plothandle[0] == plot) {
                    const auto& h = m->cvmeasdata->plothandle;
                    // The indices follow the order of the graphs array above, not the storage
                    // order: 2 is Mott-Schottky, 1 conductance and 3 doping.
                    siblings = {h[2], h[1], h[3]};
                    break;
                }
        }
    } else if (panel == cfpanelhandle) {
        graphs = {CFPANEL_CONDUCTANCE, CFPANEL_NYQUIST, CFPANEL_CONDUCTANCE_OVER_OMEGA};
        const SimulationRecord* r = pointer_naar_eerste.get();
        while (r != nullptr && r->cfcapplothandle != plot) r = r->next.get();
        if (r != nullptr) {
            siblings = {r->cfconplothandle, r->cfZplothandle, r->cfGomegaplothandle};
        } else {
            for (const Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get())
                if (m->type == MEAS_CF && m->cfmeasdata && m->cfmeasdata->plothandle[0] == plot) {
                    const auto& h = m->cfmeasdata->plothandle;
                    // Here conductance is 1, Nyquist 3 and conductance over omega 2, again
                    // matching the graphs array.
                    siblings = {h[1], h[3], h[2]};
                    break;
                }
        }
    } else if (panel == acpanelhandle) {
        // The same curve number on the other three graphs.
        graphs = {ACPANEL_GRAPH_1, ACPANEL_GRAPH_4, ACPANEL_GRAPH_2};
        // The handles lie in four blocks of four, one block per graph, with the main graph first.
        // A match at k = 2 therefore has its siblings at 6, 10 and 14.
        for (std::size_t k = 0; k < 4; ++k)
            if (plot > 0 && ACplots.plothandles[k] == plot) {
                siblings = {ACplots.plothandles[k + 4], ACplots.plothandles[k + 8], ACplots.plothandles[k + 12]};
                break;
            }
    }
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] > 0) SetVisible(panel, graphs[i], siblings[i], visible);
}

int LegendListClicking(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
    int index = -1;
    ui::GetCtrlIndex(panel, control, index);
    const bool separator = index >= 0 && IsSeparator(index);
    if (event == ui::EVENT_COMMIT) {
        // Takes back a mark just set on a separator, so it never shows as checked.
        if (separator) ui::CheckListItem(panel, control, index, 0);
    } else if (index < 0 || separator) {
        // Without a selected curve there is no handle to identify, so the name lookup is bypassed.
        ui::ResetTextBox(legendpanelhandle, LEGENDPANEL_TEXT, "n.a.");
    } else {
        const int source = LegendPanel();
        ui::ResetTextBox(legendpanelhandle, LEGENDPANEL_TEXT,
                         CurveName(source, GraphOfItem(source, index), ItemValue(index)));
    }
    // Runs for both events, after the separator has been corrected, and applies the whole list
    // instead of the one item that changed.
    RefreshGraphsFromLegend(LegendPanel());
    return 0;
}

int AutomatedLegendChecking(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int n = ItemCount();
    for (int i = 0; i < n; ++i) {
        int checked = 0;
        ui::IsListItemChecked(legendpanelhandle, LEGENDPANEL_LIST, i, checked);
        // Zero is also the result for a control that is neither "all" nor "invert", which is how
        // the "none" button clears the list.
        int mark = 0;
        if (IsSeparator(i))
            mark = 0;
        else if (control == LEGENDPANEL_ALL)
            mark = 1;
        else if (control == LEGENDPANEL_INVERT)
            mark = checked != 0 ? 0 : 1;
        ui::CheckListItem(legendpanelhandle, LEGENDPANEL_LIST, i, mark);
    }
    // The graphs are updated once, after all marks are final.
    RefreshGraphsFromLegend(LegendPanel());
    return 0;
}

void RegisterLegendCallbacks() {
    ui::RegisterControlCallback("LegendListClicking", LegendListClicking);
    ui::RegisterControlCallback("AutomatedLegendChecking", AutomatedLegendChecking);
}
