// The curve-fitting results graph without its panel: the curves of a view (a fit parameter or a
// chi-square against the iteration or against a fit parameter, or all chi-squares at once), the
// choices of its two rings, the short names used as axis titles, and the legend of the view.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/curve_fitter.h"

struct CurveFitPlotItem {
    std::shared_ptr<CurveFitPlotItem> next;  // the next curve; none at the end
    int index = 0;                           // 0 for the first curve, l + 1 for measurement l's
    int plothandle = -1;                     // the plotted curve
    int npoints = 0;
    std::vector<double> xdata;
    std::vector<double> ydata;
    std::string xname;  // x-axis title
    std::string yname;  // y-axis title; the legend text of a measurement's curve
    std::string title;  // the graph's title
};

// Values of the abscissa ring: 0 the iteration index, 100 + i fit parameter i, 200 + t all
// measurements of type code t. Values of the ordinate ring: 100 + i fit parameter i, 200 + m the
// chi-square of measurement m, 300 the total chi-square, 400 all chi-squares.
inline constexpr int CF_AXIS_ITERATION = 0;
inline constexpr int CF_AXIS_PARAMETER = 100;
inline constexpr int CF_AXIS_MEASUREMENT = 200;
inline constexpr int CF_AXIS_TOTAL = 300;
inline constexpr int CF_AXIS_ALL_CHISQ = 400;

// Frees the list that starts at `item` (its followers first); none: nothing happens.
void ClearCurveFitPlotList(std::shared_ptr<CurveFitPlotItem>& item);
// Prepares `item`: no follower, `index` and `npoints` as given, empty texts, `npoints` zeros in both
// arrays. Returns `npoints`.
int InitialisePlotList(int npoints, int index, CurveFitPlotItem* item);
// The last 29 characters (or fewer) of the part of `name` before its first colon.
void ShortBPName(std::string& shortname, const std::string& name);

using CurveFitChoices = std::vector<std::pair<std::string, int>>;
// The abscissa ring: the iteration index, each fit parameter, and one entry for each measurement
// type fitted, named after its first measurement.
CurveFitChoices CurveFitAbscissaChoices(const CurveFitter& curvefit);
// The ordinate ring for `abscissa`: empty for a measurement abscissa (200 or more); otherwise the
// fit parameters but the abscissa, each measurement's chi-square and, with two measurements or
// more, the total and all chi-squares.
CurveFitChoices CurveFitOrdinateChoices(const CurveFitter& curvefit, int abscissa);

// A legend entry: the colour index into `kleur`, and the text with its colour escape in front.
struct CurveFitLegendEntry {
    int colour = 1;
    std::string text;
};

// What a view draws besides its curves.
struct CurveFitView {
    bool measurementGraph = false;  // a copy of a measurement graph instead of the curves
    int measurementType = -1;       // its type code
    int xMap = 0, yMap = 0;         // 1 logarithmic
    bool xIsIteration = true;
    double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
    std::string xTitle, yTitle, graphTitle;
    std::vector<CurveFitLegendEntry> legend;  // shown only for all chi-squares with two measurements or more
    std::vector<int> colours;                 // the colour index of each curve of the list, in order
};

// Builds the curves of the view (`abscissa`, `ordinate`) into `curvefit.plotlist` (freed first) from
// the histories of trials 0 to `running.iteration`, and describes the view.
CurveFitView BuildCurveFitView(CurveFitter& curvefit, int abscissa, int ordinate);

// The colour escape of a legend entry: ESC, "fg" and the colour as six hexadecimal digits.
std::string ColourEscape(int colour);

// The bare file name of measurement m.
std::string CurveFitMeasurementName(const CurveFitter& curvefit, int m);
