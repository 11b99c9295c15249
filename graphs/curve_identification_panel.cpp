// Naming of result graphs and curves for the curve-information window and the legend: the
// curve of a plot handle, asked of the graph that owns it, and its point.
#include "graphs/curve_identification_panel.h"

#include <string>

#include "graphs/curve_identification_parts_panel.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

using namespace curve_identification;

// Turns a plot handle from a result panel into a curve name and a point text. IdentifyCurve
// compares the panel with the global panel handles: the energy-band, small-signal and generation
// panels each have a lookup that returns a Found, while the characteristics, recording, script and
// curve-fitting panels go to FindCurveData, which writes its own point text. The two variables
// here serve the caller that redirects a copied graph; IdentifyCurve does not read them.
int originalpanelh = 0;
int originalcontrol = 0;

void IdentifyCurve(int panel, int control, int plotHandle, std::string& curveText, const std::string& xAxisName,
                   const std::string& yAxisName, std::string& pointText, int pointIndex) {
    int outcome = CURVE_NOTHING;
    bool recognised = false;
    Found f;
    const bool plotted = plotHandle > 0;  // 0 marks an empty store entry, never a plot
    // A panel of 0 is refused in each branch, because a global handle that is still 0 would
    // otherwise match it.
    if (panel != 0 && panel == ebpanelhandle) {
        recognised = true;
        if (plotted) f = EnergyBandCurve(control, plotHandle, pointIndex, curveText);
        outcome = f.found ? CURVE_IDENTIFIED : CURVE_NOT_FOUND;
    } else if (panel != 0 && (panel == ivpanelhandle || panel == cvpanelhandle || panel == cfpanelhandle ||
                              panel == qepanelhandle || panel == recresultpanelhandle || panel == ASpanelhandle ||
                              panel == scriptplotpanelhandle || panel == curvefitplotpanelhandle)) {
        recognised = true;
        outcome = FindCurveData(panel, control, plotHandle, pointIndex, curveText, xAxisName, yAxisName, pointText);
    } else if (panel != 0 && panel == acpanelhandle) {
        recognised = true;
        if (plotted) f = AcCurve(control, plotHandle, pointIndex, curveText);
        outcome = f.found ? CURVE_IDENTIFIED : CURVE_NOT_FOUND;
    } else if (panel != 0 && panel == generationpanelhandle) {
        recognised = true;
        if (plotted) f = GenerationCurve(control, plotHandle, pointIndex, curveText);
        outcome = f.found ? CURVE_IDENTIFIED : CURVE_NOT_FOUND;
    }
    // FindCurveData has already appended its point and leaves f untouched, so testing f.found
    // keeps the point from appearing twice.
    if (f.found) AppendPoint(pointText, pointIndex, f.x, xAxisName, f.y, yAxisName);
    if (outcome == CURVE_NOTHING || outcome == CURVE_NOT_FOUND)
        curveText = "curve not identified:\nplothandle not found";
    if (!recognised) {
        curveText += "\nUnidentified panel/graph/curve";
        ui::Fmt(pointText, "%s[a]<coordinates of point # %i could not be identified", pointIndex);
    }
}
