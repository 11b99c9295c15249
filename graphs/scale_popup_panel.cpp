/*
 * Lets the user set the axis ranges of a result graph in one popup that the result panels share. A
 * scale button's callback passes its panel, its own control id and a graph to Scale, which picks
 * the wording and the axes on offer, copies the graph's present ranges into the popup, waits in an
 * event loop for OK and writes the fields back. Profile graphs share one position axis, so their x
 * range is offered by a separate button that sets the x axes of the panel's graphs together, while
 * their other buttons offer only y. Lin-log switches for four more graphs are defined here too,
 * but hand the work to ScaleGraphX and ScaleGraphY.
 */
#include "graphs/scale_popup_panel.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "graphs/axes.h"
#include "graphs/linlog_panel.h"
#include "model/ids_acpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_scalepanel.h"
#include "model/ids_viewgradingpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

// Both variables are also read when the save popup lists the graphs of the curve-fitting panel. At
// 0, `duplicatecontrol` is ignored and kCurveFitGraph is used.
int measurement_graph_duplicated = 0;
int duplicatecontrol = 0;

namespace {

// The position-scale buttons of the profile panels.
constexpr int kEBPositionScale = 7;
// Control ids hold per panel: 5 is a button on the generation panel and a graph on the recording
// panel. Comparisons with these constants therefore go together with a test of the panel.
constexpr int kACPositionScale = 6;
constexpr int kGenerationPositionScale = 5;
// The single graphs of the panels that show one.
constexpr int kRecordGraph = 5;
constexpr int kASGraph = 5;
constexpr int kViewGradingGraph = VIEWGRADINGPANEL_GRAPH;
constexpr int kScriptGraph = 3;
constexpr int kCurveFitGraph = 3;
// A y range within this of zero on both ends is held fixed around zero.
constexpr double kZeroRange = 1e-15;
// The user event that the Enter key queues for the OK button.
constexpr int kEnterEvent = 1000;

// The controls that Scale shows or hides together for one axis. The y group has one more, the
// button for the smallest positive value, which works on y data only.
constexpr int kXGroup[] = {SCALEPANEL_X_NAME, SCALEPANEL_X_MODE,        SCALEPANEL_X_MIN,
                           SCALEPANEL_X_MAX,  SCALEPANEL_X_RANGE_LABEL, SCALEPANEL_X_LABEL};
constexpr int kYGroup[] = {
    SCALEPANEL_Y_NAME,  SCALEPANEL_Y_MODE,           SCALEPANEL_Y_MIN, SCALEPANEL_Y_MAX, SCALEPANEL_Y_RANGE_LABEL,
    SCALEPANEL_Y_LABEL, SCALEPANEL_SMALLEST_POSITIVE};

// The popup's controls for one axis together with the axis they stand for, so that DimRange,
// FillAxis and ReadAxis serve x and y with the same code. `companion` is the range label, dimmed
// along with the two limits.
struct AxisFields {
    int name, mode, min, max, companion;
    int axis;
};
constexpr AxisFields kX{SCALEPANEL_X_NAME, SCALEPANEL_X_MODE,        SCALEPANEL_X_MIN,
                        SCALEPANEL_X_MAX,  SCALEPANEL_X_RANGE_LABEL, ui::XAXIS};
constexpr AxisFields kY{SCALEPANEL_Y_NAME, SCALEPANEL_Y_MODE,        SCALEPANEL_Y_MIN,
                        SCALEPANEL_Y_MAX,  SCALEPANEL_Y_RANGE_LABEL, ui::YAXIS};

// Reads the mode back from the popup, so the mode must be set before this is called. Only mode 1
// leaves the limits open for input.
void DimRange(const AxisFields& f) {
    int manual = 0;
    ui::GetCtrlVal(scalepanelhandle, f.mode, manual);
    for (int c : {f.min, f.max, f.companion}) ui::SetCtrlAttribute(scalepanelhandle, c, ui::ATTR_DIMMED, manual != 1);
}

// Cuts the name to 599 characters: one of 700 loses its last 101, and a shorter or empty one
// passes unchanged.
std::string AxisName(int panel, int graph, int axis) {
    ui::AxisInfo info;
    ui::GetAxisInfo(panel, graph, axis, info);
    return info.name.substr(0, 599);
}

// The axis of the graph into the popup's fields.
void FillAxis(int panel, int graph, const AxisFields& f) {
    ui::SetCtrlVal(scalepanelhandle, f.name, AxisName(panel, graph, f.axis));
    int scaling = ui::AUTOSCALE;
    double min = 0.0, max = 1.0;
    ui::GetAxisRange(panel, graph, f.axis, scaling, min, max);
    // A scaling other than MANUAL shows as 0, and ReadAxis turns 0 back into AUTOSCALE.
    ui::SetCtrlVal(scalepanelhandle, f.mode, scaling == ui::MANUAL ? 1 : 0);
    ui::SetCtrlVal(scalepanelhandle, f.min, min);
    ui::SetCtrlVal(scalepanelhandle, f.max, max);
    // Comes last because it reads the mode field that was just filled.
    DimRange(f);
}

// What ReadAxis hands to SetAxisRange for one axis.
struct Chosen {
    int scaling;
    double min, max;
};

// The popup's fields of one axis, ordered; equal limits widened, except a y range around zero.
Chosen ReadAxis(const AxisFields& f) {
    int manual = 0;
    Chosen c{ui::AUTOSCALE, 0.0, 1.0};
    // The limits are read in automatic mode as well, and are ordered and widened in the same way.
    ui::GetCtrlVal(scalepanelhandle, f.mode, manual);
    c.scaling = manual == 1 ? ui::MANUAL : ui::AUTOSCALE;
    ui::GetCtrlVal(scalepanelhandle, f.min, c.min);
    ui::GetCtrlVal(scalepanelhandle, f.max, c.max);
    // Limits typed in the wrong order are exchanged: 5 and 2 become 2 and 5.
    if (!(c.max >= c.min)) std::swap(c.min, c.max);
    // For y limits 0 and 0 the result is -1e-15 to 1e-15, and the mode becomes manual even if
    // automatic was chosen. The test needs both ends near zero: 0 to 1 stays as it is.
    if (f.axis != ui::XAXIS && std::fabs(c.min) <= kZeroRange && std::fabs(c.max) <= kZeroRange) {
        c = {ui::MANUAL, -kZeroRange, kZeroRange};
    } else if (c.min == c.max) {
        // Gives the axis a length and keeps the chosen mode: 5 and 5 become 5 and 6. On the x axis
        // 0 and 0 also end up here, as 0 and 1.
        c.max = c.min + 1.0;
    }
    return c;
}

// Words the plotted form of the current from two controls of the I-V panel. Mode 2 with the
// absolute switch at 1 gives "|J+Jsc| vs. V"; a mode other than 1 or 2 gives plain J.
const char* IVForm() {
    int mode = 0, absolute = 0;
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_CURRENT_MODE, mode);
    ui::GetCtrlVal(ivpanelhandle, IVPANEL_ABSOLUTE_J, absolute);
    const bool a = absolute == 1;
    if (mode == 1) return a ? "|J/Jsc| vs. V" : "J/Jsc vs. V";
    if (mode == 2) return a ? "|J+Jsc| vs. V" : "J+Jsc vs. V";
    return a ? "|J| vs. V" : "J vs. V";
}

// The left and right graphs each follow their own ring, and the upper and lower graph of a side
// show two parts of the same quantity. Even ring values 0 to 4 stand for amplitude above and
// argument below, odd values 1 to 5 for real above and imaginary below. ACPANEL_GRAPH_1 is lower
// left, so left ring value 3 gives "Imag(Psiac) and Imag(EFac) vs. position".
std::string ACText(int graph) {
    const bool left = graph == ACPANEL_GRAPH_3 || graph == ACPANEL_GRAPH_1;
    const bool upper = graph == ACPANEL_GRAPH_3 || graph == ACPANEL_GRAPH_4;
    int ring = -1;
    ui::GetCtrlVal(acpanelhandle, left ? ACPANEL_LEFT_QUANTITY : ACPANEL_RIGHT_QUANTITY, ring);
    static const char* const kCurrent = "\n(only current scale can be changed here!)";
    static const char* const kEnergy = "\n(only potential/energy scale can be changed here!)";
    static const char* const kDensity = "\n(only density scale can be changed here!)";
    switch (ring) {
        case 0: return std::string(upper ? "|Jac| vs. position" : "arg(Jac) vs. position") + kCurrent;
        case 1: return std::string(upper ? "Real(Jac) vs. position" : "Imag(Jac) vs. position") + kCurrent;
        case 2:
            return std::string(upper ? "|Psiac| and |EFac| vs. position" : "arg(Psiac) and arg(EFac) vs. position") +
                   kEnergy;
        case 3:
            return std::string(upper ? "Real(Psiac) and Real(EFac) vs. position"
                                     : "Imag(Psiac) and Imag(EFac) vs. position") +
                   kEnergy;
        case 4:
            return std::string(upper ? "|charge densities| vs. position" : "arg(charge densities) vs. position") +
                   kDensity;
        case 5:
            return std::string(upper ? "Real(charge density) vs. position" : "Imag(charge density) vs. position") +
                   kDensity;
        // Also taken when the ring could not be read and is still -1.
        default: return left ? "Amplitude of ac currents" : "Amplitude of ac energies";
    }
}

// Both axes are offered unless a branch of ChooseCase turns one off, so a graph that is not
// recognised still gets both.
struct Case {
    std::string heading;
    std::string graphText;
    bool x = true, y = true;
};

// The heading, the graph text and the axes offered, by panel and graph.
Case ChooseCase(int panel, int control, int graph) {
    Case c;
    const char* const kUnknownGraph = "graph not recognised";
    if (panel == ivpanelhandle) {
        c.heading = "I-V panel";
        if (graph == IVPANEL_GRAPH)
            c.graphText = std::string("Current vs. voltage: ") + IVForm();
        else if (graph == IVPANEL_RECOMBINATION_GRAPH)
            c.graphText = "Recombination vs. voltage";
        else
            c.graphText = kUnknownGraph;
    } else if (panel == cvpanelhandle) {
        c.heading = "C-V panel";
        int againstW = 0;
        // Only the wording of the doping plot depends on this value; the axes offered are the
        // same.
        ui::GetCtrlVal(cvpanelhandle, 33, againstW);
        if (graph == CVPANEL_MOTT_SCHOTTKY)
            c.graphText = "Mott-Schottky plot (1/C^2 vs. V)";
        else if (graph == CVPANEL_CAPACITANCE)
            c.graphText = "Capacitance vs. voltage";
        else if (graph == CVPANEL_CONDUCTANCE)
            c.graphText = "Conductance vs. voltage";
        else if (graph == CVPANEL_DOPING)
            c.graphText = againstW == 1 ? "Doping profile (N vs. W)" : "Doping profile (N vs. x)";
        else
            c.graphText = kUnknownGraph;
    } else if (panel == cfpanelhandle) {
        c.heading = "C-f panel";
        if (graph == CFPANEL_NYQUIST)
            c.graphText = "Nyquist plot (-imaginary vs. real part of Z)";
        else if (graph == CFPANEL_CONDUCTANCE)
            c.graphText = "Conductance vs. frequency";
        else if (graph == CFPANEL_CAPACITANCE)
            c.graphText = "Capacitance vs. frequency";
        else if (graph == CFPANEL_CONDUCTANCE_OVER_OMEGA)
            c.graphText = "Conductance/frequency vs. frequency";
        else
            c.graphText = kUnknownGraph;
    } else if (panel == qepanelhandle) {
        c.heading = "Quantum efficiency (QE) panel";
        // Built from the axis names the graph has now, so the text follows whatever the panel
        // plots at the moment.
        if (graph == QEPANEL_GRAPH)
            c.graphText = AxisName(panel, graph, ui::YAXIS) + " vs. " + AxisName(panel, graph, ui::XAXIS);
        else
            c.graphText = kUnknownGraph;
    } else if (panel == ebpanelhandle) {
        c.heading = "Energy bands panel";
        // ScaleEB and ScaleEBdistance both pass EBPANEL_BANDS, so only the id of the pressed
        // button tells the energy scale from the position scale. If that button's id changes,
        // kEBPositionScale has to change with it, or the button would offer the energy axis.
        const bool positionButton = control == kEBPositionScale;
        if (graph == EBPANEL_OCCUPATIONS ||
            (positionButton && (graph == EBPANEL_BANDS || graph == EBPANEL_DENSITIES || graph == EBPANEL_CURRENTS))) {
            c.graphText = "position scale for all 4 plots in this panel";
            c.y = false;
        } else if (graph == EBPANEL_BANDS) {
            c.graphText = "Energy bands vs. position (only energy scale!)";
            c.x = false;
        } else if (graph == EBPANEL_DENSITIES) {
            c.graphText = "Carrier density vs. position (only density scale!)";
            c.x = false;
        } else if (graph == EBPANEL_CURRENTS) {
            c.graphText = "Current vs. position (only current scale!)";
            c.x = false;
        } else {
            c.graphText = kUnknownGraph;
        }
    } else if (panel == generationpanelhandle) {
        c.heading = "generation-recombination panel";
        // Here the graph alone decides: ScaleGendistance passes the occupation graph and gets the
        // position scale, ScaleGeneration passes the other one and gets the G-R scale.
        if (graph == GENERATIONPANEL_OCCUPATIONS) {
            c.graphText = "position scale for both plots in this panel";
            c.y = false;
        } else if (graph == GENERATIONPANEL_GENERATION) {
            c.graphText = "Gen - Rec vs. position (only G-R scale!)";
            c.x = false;
        } else {
            c.graphText = kUnknownGraph;
        }
    } else if (panel == acpanelhandle) {
        c.heading = "ac energy bands panel";
        const bool profile = graph == ACPANEL_GRAPH_3 || graph == ACPANEL_GRAPH_1 || graph == ACPANEL_GRAPH_4 ||
                             graph == ACPANEL_GRAPH_2;
        // As on the energy bands panel, the button id decides: ScaleACdistance and ScaleAC_TopLeft
        // pass the same graph.
        if (profile && control == kACPositionScale) {
            c.graphText = "position scale for all 4 plots in this panel";
            c.y = false;
        } else if (profile) {
            c.graphText = ACText(graph);
            c.x = false;
        } else {
            c.graphText = kUnknownGraph;
        }
    } else if (panel == recresultpanelhandle) {
        c.heading = "results of recording panel";
        c.graphText = graph == kRecordGraph ? "results of recording" : kUnknownGraph;
    } else if (panel == ASpanelhandle) {
        c.heading = "results of Admittance Spectroscopy panel";
        c.graphText = graph == kASGraph ? "results of Admittance Spectroscopy" : kUnknownGraph;
    } else if (panel == viewgradingpanelhandle) {
        c.heading = "View Grading Data";
        // The graph's own label serves as the text.
        if (graph == kViewGradingGraph)
            ui::GetCtrlAttributeString(panel, graph, ui::ATTR_LABEL_TEXT, c.graphText);
        else
            c.graphText = kUnknownGraph;
    } else if (panel == scriptplotpanelhandle) {
        // This panel and the curve-fitting panel accept whatever graph id they are given, without
        // the check made for the others.
        c.heading = "script plot panel";
        c.graphText = "results graph";
    } else if (panel == curvefitplotpanelhandle) {
        c.heading = "curve fitting results panel";
        c.graphText = "results graph";
    } else {
        // The graph text stays empty here, and both axes remain on offer.
        c.heading = "panel not recognised";
    }
    c.heading = c.heading.substr(0, 599);
    c.graphText = c.graphText.substr(0, 599);
    return c;
}

// The graphs whose x axes a position-scale button also sets, in order; none for another button.
std::vector<int> PositionScaleGraphs(int panel, int control) {
    // The lists include the graph the popup was opened for, which thus gets the same x range
    // twice, with no further effect. The button id must match as well as the panel; for another
    // button Scale sets the one graph only.
    if (panel == ebpanelhandle && control == kEBPositionScale)
        return {EBPANEL_BANDS, EBPANEL_DENSITIES, EBPANEL_CURRENTS, EBPANEL_OCCUPATIONS};
    if (panel == acpanelhandle && control == kACPositionScale)
        return {ACPANEL_GRAPH_3, ACPANEL_GRAPH_1, ACPANEL_GRAPH_4, ACPANEL_GRAPH_2};
    if (panel == generationpanelhandle && control == kGenerationPositionScale)
        return {GENERATIONPANEL_GENERATION, GENERATIONPANEL_OCCUPATIONS};
    return {};
}

// Has to be asked at each press, since the graph in use can change between two presses; the button
// macros do so by placing the call inside the callback.
int CurveFitGraph() { return measurement_graph_duplicated != 0 ? duplicatecontrol : kCurveFitGraph; }

}  // namespace

// Runs from a button press to the finished redraw and returns only when the popup is closed. The
// choice made by ChooseCase is kept in `c` for the whole run, so the axes filled at the start are
// the same ones written at the end.
void Scale(int panel, int control, int graph) {
    const Case c = ChooseCase(panel, control, graph);
    const int popup = scalepanelhandle;
    ui::SetCtrlVal(popup, SCALEPANEL_HEADING, c.heading);
    ui::SetCtrlVal(popup, SCALEPANEL_GRAPH_TEXT, c.graphText);
    // Visibility is set both ways each time, because the popup still has the state of its last use
    // and may have hidden a group that is needed now.
    for (int id : kXGroup) ui::SetCtrlAttribute(popup, id, ui::ATTR_VISIBLE, c.x ? 1 : 0);
    for (int id : kYGroup) ui::SetCtrlAttribute(popup, id, ui::ATTR_VISIBLE, c.y ? 1 : 0);
    // An axis not on offer is neither filled here nor read at the end, so its range on the graph
    // is left alone and its hidden fields may hold values from another graph.
    if (c.x) FillAxis(panel, graph, kX);
    if (c.y) FillAxis(panel, graph, kY);

    ui::InstallPopup(popup);
    for (;;) {
        int p = 0, control_ = 0;
        // A wait that can bring nothing (no one left to answer) ends the popup as OK does.
        if (ui::GetUserEvent(true, p, control_) < 0) break;
        // Ids repeat between panels, so the number of a control on another panel could pass for
        // OK.
        if (p != popup) continue;
        if (control_ == SCALEPANEL_OK) break;
        // Helps with a logarithmic y axis, which cannot show zero or negative values. The loop
        // goes on afterwards, so the proposed minimum can still be edited before OK.
        if (control_ == SCALEPANEL_SMALLEST_POSITIVE) {
            double smallest = 0.0;
            GetSmallestPositiveNumberOnPlot(panel, graph, PLOT_Y_DATA, &smallest);
            ui::SetCtrlVal(popup, SCALEPANEL_Y_MIN, smallest);
            // Switches to manual so that the new minimum counts as a fixed limit; DimRange then
            // opens the limit fields for input.
            ui::SetCtrlVal(popup, SCALEPANEL_Y_MODE, 1);
            DimRange(kY);
        }
    }
    ui::RemovePopup(popup);

    // Each way out of the loop leads here: closing the popup applies the fields, and there is no
    // branch that discards them.
    if (c.x) {
        const Chosen x = ReadAxis(kX);
        ui::SetAxisRange(panel, graph, ui::XAXIS, x.scaling, x.min, x.max);
        // Empty unless a position-scale button was pressed. The y ranges of these graphs are not
        // touched.
        for (int g : PositionScaleGraphs(panel, control))
            ui::SetAxisRange(panel, g, ui::XAXIS, x.scaling, x.min, x.max);
    }
    if (c.y) {
        const Chosen y = ReadAxis(kY);
        ui::SetAxisRange(panel, graph, ui::YAXIS, y.scaling, y.min, y.max);
    }
    // Draws the new ranges before the callback returns.
    ui::ProcessDrawEvents();
}

// The popup is reached through scalepanelhandle inside DimRange, so of the arguments only the
// event matters.
int xScalingMode(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) DimRange(kX);
    return 0;
}

int yScalingMode(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) DimRange(kY);
    return 0;
}

// Does not close the popup itself. The queued event carries this panel and the OK button's id, so
// the loop in Scale receives it like a press of OK and leaves by the same path.
int ScalePanelOK(int panel, int event, void*, int eventData1, int) {
    if (event == ui::EVENT_KEYPRESS && eventData1 == ui::KEY_ENTER)
        ui::QueueUserEvent(kEnterEvent, panel, SCALEPANEL_OK);
    return 0;
}

// Defines one button callback. `graph` is an expression placed in the function body and evaluated
// at each commit, which the curve-fitting buttons rely on. The pressed button's own id is passed
// on as `control`, since ChooseCase and PositionScaleGraphs depend on it.
#define VELDO_SCALE_BUTTON(name, graph)                                                               \
    int name(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) { \
        (void)callbackData;                                                                           \
        (void)eventData1;                                                                             \
        (void)eventData2;                                                                             \
        if (event == ui::EVENT_COMMIT) Scale(panel, control, (graph));                                \
        return 0;                                                                                     \
    }

// Most buttons differ only in the graph. ScaleEB and ScaleEBdistance, and likewise ScaleAC_TopLeft
// and ScaleACdistance, name the same graph and are told apart later by their control ids.
VELDO_SCALE_BUTTON(ScaleIV, IVPANEL_GRAPH)
VELDO_SCALE_BUTTON(ScaleRecombination, IVPANEL_RECOMBINATION_GRAPH)
VELDO_SCALE_BUTTON(ScaleCV, CVPANEL_CAPACITANCE)
VELDO_SCALE_BUTTON(ScaleGV, CVPANEL_CONDUCTANCE)
VELDO_SCALE_BUTTON(ScaleMott, CVPANEL_MOTT_SCHOTTKY)
VELDO_SCALE_BUTTON(ScaleNW, CVPANEL_DOPING)
VELDO_SCALE_BUTTON(ScaleCf, CFPANEL_CAPACITANCE)
VELDO_SCALE_BUTTON(ScaleGf, CFPANEL_CONDUCTANCE)
VELDO_SCALE_BUTTON(ScaleGf_w, CFPANEL_CONDUCTANCE_OVER_OMEGA)
VELDO_SCALE_BUTTON(ScaleNyquist, CFPANEL_NYQUIST)
VELDO_SCALE_BUTTON(ScaleQE, QEPANEL_GRAPH)
VELDO_SCALE_BUTTON(ScaleEB, EBPANEL_BANDS)
VELDO_SCALE_BUTTON(ScaleNx, EBPANEL_DENSITIES)
VELDO_SCALE_BUTTON(ScaleJx, EBPANEL_CURRENTS)
VELDO_SCALE_BUTTON(ScaleEBdistance, EBPANEL_BANDS)
VELDO_SCALE_BUTTON(ScaleGeneration, GENERATIONPANEL_GENERATION)
VELDO_SCALE_BUTTON(ScaleGendistance, GENERATIONPANEL_OCCUPATIONS)
VELDO_SCALE_BUTTON(ScaleAC_TopLeft, ACPANEL_GRAPH_3)
VELDO_SCALE_BUTTON(ScaleAC_BottomLeft, ACPANEL_GRAPH_1)
VELDO_SCALE_BUTTON(ScaleAC_TopRight, ACPANEL_GRAPH_4)
VELDO_SCALE_BUTTON(ScaleAC_BottomRight, ACPANEL_GRAPH_2)
VELDO_SCALE_BUTTON(ScaleACdistance, ACPANEL_GRAPH_3)
VELDO_SCALE_BUTTON(ScaleRecord, kRecordGraph)
VELDO_SCALE_BUTTON(ScaleAS, kASGraph)
VELDO_SCALE_BUTTON(ScaleViewGrading, kViewGradingGraph)
VELDO_SCALE_BUTTON(ScaleScript, kScriptGraph)
VELDO_SCALE_BUTTON(ScaleCurveFit, CurveFitGraph())

#define VELDO_LINLOG_BUTTON(name, graph, routine)                                                     \
    int name(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) { \
        (void)callbackData;                                                                           \
        (void)eventData1;                                                                             \
        (void)eventData2;                                                                             \
        if (event == ui::EVENT_COMMIT) routine(panel, control, (graph));                              \
        return 0;                                                                                     \
    }

VELDO_LINLOG_BUTTON(SchaalRecordX, kRecordGraph, ScaleGraphX)
VELDO_LINLOG_BUTTON(SchaalRecordY, kRecordGraph, ScaleGraphY)
VELDO_LINLOG_BUTTON(SchaalASX, kASGraph, ScaleGraphX)
VELDO_LINLOG_BUTTON(SchaalASY, kASGraph, ScaleGraphY)
VELDO_LINLOG_BUTTON(SchaalScriptX, kScriptGraph, ScaleGraphX)
VELDO_LINLOG_BUTTON(SchaalScriptY, kScriptGraph, ScaleGraphY)
VELDO_LINLOG_BUTTON(SchaalCurveFitX, CurveFitGraph(), ScaleGraphX)
VELDO_LINLOG_BUTTON(SchaalCurveFitY, CurveFitGraph(), ScaleGraphY)

void RegisterScalePopupCallbacks() {
    ui::RegisterControlCallback("xScalingMode", xScalingMode);
    ui::RegisterControlCallback("yScalingMode", yScalingMode);
    // Registered apart from the others because a panel callback has no control argument.
    ui::RegisterPanelCallback("ScalePanelOK", ScalePanelOK);
// Takes the registered string from the function's own name, so the two cannot drift apart;
// renaming a function therefore also changes the name the panel resource has to use.
#define VELDO_REGISTER(name) ui::RegisterControlCallback(#name, name)
    // A new scale button needs both a definition above and a line in this list.
    VELDO_REGISTER(ScaleIV);
    VELDO_REGISTER(ScaleRecombination);
    VELDO_REGISTER(ScaleCV);
    VELDO_REGISTER(ScaleGV);
    VELDO_REGISTER(ScaleMott);
    VELDO_REGISTER(ScaleNW);
    VELDO_REGISTER(ScaleCf);
    VELDO_REGISTER(ScaleGf);
    VELDO_REGISTER(ScaleGf_w);
    VELDO_REGISTER(ScaleNyquist);
    VELDO_REGISTER(ScaleQE);
    VELDO_REGISTER(ScaleEB);
    VELDO_REGISTER(ScaleNx);
    VELDO_REGISTER(ScaleJx);
    VELDO_REGISTER(ScaleEBdistance);
    VELDO_REGISTER(ScaleGeneration);
    VELDO_REGISTER(ScaleGendistance);
    VELDO_REGISTER(ScaleAC_TopLeft);
    VELDO_REGISTER(ScaleAC_BottomLeft);
    VELDO_REGISTER(ScaleAC_TopRight);
    VELDO_REGISTER(ScaleAC_BottomRight);
    VELDO_REGISTER(ScaleACdistance);
    VELDO_REGISTER(ScaleRecord);
    VELDO_REGISTER(ScaleAS);
    VELDO_REGISTER(ScaleViewGrading);
    VELDO_REGISTER(ScaleScript);
    VELDO_REGISTER(ScaleCurveFit);
    // Only the switches defined here belong in this list; those declared in linlog_panel.h have
    // RegisterLinLogCallbacks.
    VELDO_REGISTER(SchaalRecordX);
    VELDO_REGISTER(SchaalRecordY);
    VELDO_REGISTER(SchaalASX);
    VELDO_REGISTER(SchaalASY);
    VELDO_REGISTER(SchaalScriptX);
    VELDO_REGISTER(SchaalScriptY);
    VELDO_REGISTER(SchaalCurveFitX);
    VELDO_REGISTER(SchaalCurveFitY);
#undef VELDO_REGISTER
}
