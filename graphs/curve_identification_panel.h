// Naming of result graphs and of the curves on them: which graph it is and how its axes are
// scaled, which quantity, defect, simulation, batch step, measurement, recording or script a curve
// shows, and the coordinates of one of its points. The curve-information window and the graph
// legend show these texts.
#pragma once

#include <string>
#include <vector>

// While the curve-fitting results panel shows a copy of a result graph, the panel and graph that
// were copied: identification asks about those instead of the copy.
extern int originalpanelh;
extern int originalcontrol;

// A curve of a plot list kept above this library (the script graph, the curve-fitting graph): its
// point at the asked index and the names of its data.
struct PlotListPoint {
    double x = 0.0;
    double y = 0.0;
    std::string xname;
    std::string yname;
};
// Looks a plot handle up in such a list; true when an item of the list holds it. The script and
// the curve fitter register theirs at start-up; without one the list counts as empty.
using PlotListLookup = bool (*)(int plotHandle, int pointIndex, PlotListPoint& point);
extern PlotListLookup scriptPlotLookup;
extern PlotListLookup curveFitPlotLookup;

// Outcomes of curve identification.
enum CurveOutcome : int {
    CURVE_IDENTIFIED = 11,
    CURVE_SINGLE_SHOT = 12,
    CURVE_BATCH = 13,
    CURVE_MEASURED = 14,
    CURVE_NOTHING = 15,
    CURVE_NOT_FOUND = 16,
    CURVE_RECOMBINATION = 17,
    CURVE_RECORDING = 18,
    CURVE_SCRIPT = 19,
    CURVE_FIT_SIMULATION = 20,
    CURVE_FIT_DATA = 21,
};

// Writes the title of `control` of `panel` (with its lin/log scaling), reads its axis names and
// moves the curve-information window beside the graph, inside the screen. An unlisted graph is
// "Unidentified graph"; an unknown panel appends "\nUnidentified panel" to `title`.
void IdentifyGraph(int panel, int control, std::string& title, std::string& xAxisName, std::string& yAxisName);

// Replaces `curveText` with the name of the curve `plotHandle` of the graph and appends the point
// `pointIndex` with its coordinates under the axis names to `pointText`.
void IdentifyCurve(int panel, int control, int plotHandle, std::string& curveText, const std::string& xAxisName,
                   const std::string& yAxisName, std::string& pointText, int pointIndex);

// The provenance of a curve of the I-V, C-V, C-f, QE, recording, admittance-spectroscopy, script
// and curve-fitting graphs; returns the outcome (15 and 16: nothing owns the plot). The point text
// is appended also when nothing is found, with both coordinates 0.
int FindCurveData(int panel, int control, int plotHandle, int pointIndex, std::string& curveText,
                  const std::string& xAxisName, const std::string& yAxisName, std::string& pointText);

// The bracketed unit of a parameter name "name[unit]" (the first "[" and the next "]"), in
// parentheses; empty without one.
std::string UnitFromParameterName(const std::string& name);
