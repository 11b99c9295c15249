// The curve-fitting results panel: opened from the action panel, its abscissa and ordinate rings,
// and the redraw of its graph (or of a copy of a measurement graph in its place).
#pragma once

struct CurveFitter;

// The result graph that the measurement view of type code `type` copies; false for other codes.
bool CurveFitSourceGraph(int type, int& panel, int& control);

// Fills the abscissa ring and the ordinate ring for the abscissa it shows.
void PrepareCurveFitResultsPanel(const CurveFitter& curvefit);
// Fills the ordinate ring for `abscissa`; hides it for a measurement abscissa.
void ProposeCurveFitPlotOrdinateChoices(const CurveFitter& curvefit, int abscissa);
// Callback of both rings: redraws the view they choose (commit only).
int RefreshCurveFitGraph(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Callback of the control that opens the results panel: fills the rings, draws, and shows the
// panel in place of the one that raised the event.
int show_curvefitting_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Registers the callbacks of the panel and the look-up of its curves for the curve information.
void RegisterCurveFitResultsCallbacks();
