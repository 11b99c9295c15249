/*
 * Draws the graded properties of one state on the view panel and passes table output on to the
 * text window or a file. UpdateGradingGraph runs the drawing: it works out the family from the
 * control, reads the panel's switches into a GradingViewSettings, lets GradingViewCurves compute
 * the graph and plots the result. The viewed state and the last family are kept between calls, so
 * a later click on the panel redraws the same subject with new settings. ShowGradingData takes a
 * separate path, through the gradedTableWriter hook, and does not use the viewed state.
 */
#include "grading/view_grading_panel.h"

#include <string>
#include <vector>

#include "grading/view_grading.h"
#include "model/calculation_variables.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "model/ids_viewgradingpanel.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/ui.h"

int previous_grading_graph_type = 0;
int (*gradedTableWriter)(int mode, int file, CalculationVariables* state) = nullptr;

namespace {

// The state the view shows: the one handed over by the cell panel's button, else the live state.
CalculationVariables* viewedState = nullptr;

// The zero start value is what the caller gets when the control read leaves the variable
// unwritten; GetDouble works the same way.
int GetInt(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

double GetDouble(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// The family a control of the view-grading panel asks for; the previous one for the others.
int TypeOfControl(int control, int previous) {
    // An option control stands for its whole family, so committing the band gap switch while the
    // densities are shown changes the graph to the energies.
    switch (control) {
        case VIEWGRADINGPANEL_COMPOSITION: return GRADINGVIEW_COMPOSITION;
        case VIEWGRADINGPANEL_ENERGIES:
        case VIEWGRADINGPANEL_BAND_GAP:
        case VIEWGRADINGPANEL_AFFINITY:
        case VIEWGRADINGPANEL_AFFINITY_OFFSET: return GRADINGVIEW_ENERGIES;
        case VIEWGRADINGPANEL_DENSITIES:
        case VIEWGRADINGPANEL_DOPINGS:
        case VIEWGRADINGPANEL_STATES:
        case VIEWGRADINGPANEL_DEFECTS:
        case VIEWGRADINGPANEL_DENSITY_MINIMUM: return GRADINGVIEW_DENSITIES;
        case VIEWGRADINGPANEL_MOBILITIES: return GRADINGVIEW_MOBILITIES;
        case VIEWGRADINGPANEL_PERMITTIVITY: return GRADINGVIEW_PERMITTIVITY;
        case VIEWGRADINGPANEL_MASSES: return GRADINGVIEW_MASSES;
        case VIEWGRADINGPANEL_RADIATIVE: return GRADINGVIEW_RADIATIVE;
        case VIEWGRADINGPANEL_AUGER: return GRADINGVIEW_AUGER;
        case VIEWGRADINGPANEL_THERMAL_VELOCITIES: return GRADINGVIEW_THERMAL_VELOCITIES;
        case VIEWGRADINGPANEL_ABSORPTION: return GRADINGVIEW_ABSORPTION;
        default: return previous;
    }
}

}  // namespace

int UpdateGradingGraph(int panel, int control, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = viewgradingpanelhandle;
    const int graph = VIEWGRADINGPANEL_GRAPH;
    // All earlier plots go first, because PlotXY below adds curves to what the graph already
    // holds; the refresh at the end comes after the new ones are in place.
    ui::DeleteGraphPlot(p, graph, -1, false);
    int type = previous_grading_graph_type;
    bool resetAxis = true;
    bool table = false;
    if (panel == cellpanelhandle) {
        // Only the pointer is kept, so the state must stay alive for as long as the view panel can
        // redraw it. Null callback data leaves the previously viewed state in place.
        if (callbackData != nullptr) viewedState = static_cast<CalculationVariables*>(callbackData);
        // Opening from the cell panel starts with the energies, whichever family was shown before.
        previous_grading_graph_type = GRADINGVIEW_ENERGIES;
        type = GRADINGVIEW_ENERGIES;
        ui::HidePanel(cellpanelhandle);
        ui::DisplayPanel(p);
    } else if (panel == p) {
        type = TypeOfControl(control, previous_grading_graph_type);
        // The table button and the unit switch have no case in TypeOfControl, so both act on the
        // family already shown and skip the return to autoscaling below.
        if (control == VIEWGRADINGPANEL_TABLE) {
            resetAxis = false;
            table = true;
        } else if (control == VIEWGRADINGPANEL_UNIT) {
            resetAxis = false;
        }
    } else {
        return 0;
    }
    // Reached with no family when, for example, the unit switch is committed before any graph was
    // chosen: the previous type is then still 0.
    if (type == GRADINGVIEW_NONE) return 0;
    previous_grading_graph_type = type;
    const bool absorption = type == GRADINGVIEW_ABSORPTION;
    // One switch serves both position units and the absorption axis, so its labels are set again
    // on each draw; otherwise they would still describe the family shown before. The byte B5 is
    // the micro sign in Latin-1.
    ui::SetCtrlAttribute(p, VIEWGRADINGPANEL_UNIT, ui::ATTR_ON_TEXT, absorption ? "wavelength, nm" : "\xB5m");
    ui::SetCtrlAttribute(p, VIEWGRADINGPANEL_UNIT, ui::ATTR_OFF_TEXT, absorption ? "photon energy, eV" : "nm");
    if (resetAxis) {
        ui::SetAxisRange(p, graph, ui::XAXIS, ui::AUTOSCALE, 0.0, 1.0);
        ui::SetAxisRange(p, graph, ui::YAXIS, ui::AUTOSCALE, 0.0, 1.0);
    }

    GradingViewSettings settings;
    settings.bandGap = GetInt(p, VIEWGRADINGPANEL_BAND_GAP) != 0;
    settings.affinity = GetInt(p, VIEWGRADINGPANEL_AFFINITY) != 0;
    settings.affinityOffset = GetDouble(p, VIEWGRADINGPANEL_AFFINITY_OFFSET);
    settings.dopings = GetInt(p, VIEWGRADINGPANEL_DOPINGS) != 0;
    settings.densitiesOfStates = GetInt(p, VIEWGRADINGPANEL_STATES) != 0;
    settings.defects = GetInt(p, VIEWGRADINGPANEL_DEFECTS) != 0;
    settings.unitOn = GetInt(p, VIEWGRADINGPANEL_UNIT) != 0;
    settings.temperature = wp.T;

    const CalculationVariables& cv = viewedState != nullptr ? *viewedState : currentCalcVars;
    const GradingViewGraph g = GradingViewCurves(cv, type, settings);
    ui::SetAxisName(p, graph, ui::XAXIS, g.xName);
    ui::SetGraphTitle(p, graph, g.label);
    ui::SetAxisName(p, graph, ui::YAXIS, g.yName);
    ui::SetAxisMap(p, graph, ui::YAXIS, g.logarithmic ? ui::MAP_LOG : ui::MAP_LINEAR);
    ui::SetAxisFormat(p, graph, ui::YAXIS, g.logarithmic ? ui::FORMAT_SCIENTIFIC : ui::FORMAT_DECIMAL, 2);
    // The log control is written from the graph and not read here, so it reports the scale the
    // family asks for and has no say in it.
    ui::SetCtrlVal(p, VIEWGRADINGPANEL_LOG, g.logarithmic ? 1 : 0);
    for (const GradingViewCurve& c : g.curves) {
        // A state without a calculation set yields empty curves, which are skipped here. The point
        // count comes from x alone, so y must hold at least as many values.
        if (c.x.empty()) continue;
        const int h = ui::PlotXY(p, graph, c.x.data(), c.y.data(), static_cast<int>(c.x.size()),
                                 c.points ? ui::CONNECTED_POINTS : ui::THIN_LINE,
                                 c.points ? ui::POINT_SOLID_CIRCLE : ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, c.color);
        // The legend can only be attached to a plot that exists, hence the test for a positive
        // handle.
        if (h > 0) ui::SetPlotLabel(p, graph, h, c.legend);
    }
    if (type == GRADINGVIEW_DENSITIES) {
        // The bottom of the density graph is the minimum of its field; the top stays where
        // autoscaling put it.
        int scaling = 0;
        double lo = 0.0, hi = 0.0;
        // Read back only after the curves are plotted, since the upper limit kept here has to come
        // from their autoscaling.
        ui::GetAxisRange(p, graph, ui::YAXIS, scaling, lo, hi);
        const double bottom = GetDouble(p, VIEWGRADINGPANEL_DENSITY_MINIMUM);
        // With a field value of 1e10 and an autoscaled top of 1e17 the axis runs from 1e10 to
        // 1e17. A field value of 1e18 lies above that top, so the axis becomes 1e18 to 1e19
        // instead of being inverted.
        ui::SetAxisRange(p, graph, ui::YAXIS, ui::MANUAL, bottom, hi > bottom ? hi : bottom * 10.0);
    }
    if (table) {
        ui::ClearTextWindow();
        ui::ShowTextWindow();
        // Uses the same state, family and settings as the curves just drawn, so table and graph
        // describe the same selection.
        for (const std::string& line : GradingViewTable(cv, type, settings, wp.deffilename))
            WriteLine_RTE_dependent(STANDARD_OUTPUT_HANDLE, line);
    }
    ui::RefreshGraph(p, graph);
    return 0;
}

int ShowGradingData(int, int control, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT || gradedTableWriter == nullptr) return 0;
    auto* state = static_cast<CalculationVariables*>(callbackData);
    if (control == CELLPANEL_GRADING_SAVE) {
        ui::FileDialog dialog;
        dialog.defaultSpec = "*.grad";
        dialog.directory = VELDO_RESULTS_DIRECTORY;
        dialog.title = "Select a file to save grading data";
        dialog.mode = ui::FILE_SAVE;
        std::string path;
        if (ui::FileSelectPopup(dialog, path) > 0) {
            // The table replaces the chosen file only when every line was written; otherwise the
            // old file stays as it was, the failure is reported and the table is shown instead.
            ui::AtomicFile file;
            bool saved = false;
            if (file.Open(path) == 0) {
                // Reading and dropping the status here separates an older formatted-output error
                // from one raised by this table; the read after the writer is the one that counts.
                ui::GetFmtIOError();
                gradedTableWriter(1, file.handle(), state);
                if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed("a line could not be written");
                // Commit is attempted only when no write failed, and its own failure also counts
                // as not saved. Either way the pending file is then abandoned before the error is
                // reported.
                saved = !file.failed() && file.Commit() == 0;
                if (!saved) file.Abandon();
            }
            if (saved) return 0;
            VELDOErrorMessage("Error whilst saving grading data",
                              "Unable to write file " + path + "\nThe grading data are shown in the text window.");
        }
    }
    gradedTableWriter(0, 1, state);
    return 0;
}

// The viewed state and the last family are left as they are, so closing the panel does not release
// or reset anything.
int CloseViewGrading(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::HidePanel(viewgradingpanelhandle);
    ui::DisplayPanel(cellpanelhandle);
    return 0;
}

void RegisterViewGradingCallbacks() {
    ui::RegisterControlCallback("UpdateGradingGraph", UpdateGradingGraph);
    ui::RegisterControlCallback("CloseViewGrading", CloseViewGrading);
    ui::RegisterControlCallback("ShowGradingData", ShowGradingData);
}
