// Measured curves on the panels: the manage-measurements panel, the drawing of measured curves on
// the result graphs and the measured I-V parameters on the I-V panel.
#pragma once

#include "fitting/measurements.h"

// The measurement type the manage-measurements panel works on.
extern int currentmetingtype;

// Registers the callbacks of this file by name, the display hooks of the measurement list and the
// curve fitter's file dialog. Called once at start-up.
void RegisterMeasurementCallbacks();

// Measurements button of the I-V, C-V, C-f and QE panels: the manage-measurements panel of that
// type as a modal popup, then a redraw of all measurements.
int LoadMetingen(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Fills the list `list` of `panel` with the measurements of `type` (label the bare file name, value
// the list index, check mark `show`), then acts as a click on it.
int FillMeasurementList(int panel, int list, int type, Measurement* head);
// The six list-changing buttons of the manage-measurements panel.
int AddReplaceMeasurement(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Check all, uncheck all and invert.
int AutomatedMeasChecking(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The list of the manage-measurements panel: the current item's check mark into its record, its
// information text, a redraw of all measurements.
int ShowInfoOnMeasurement(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Draws every measurement anew; returns the number drawn.
int showAllMeasurements(Measurement* head);
// Draws one measurement on the graphs of its type as the display modes say; returns its `show`
// (0 also for no record or an empty list), -1 for an unknown type.
int showMeasurement(Measurement* record);
// The I-V panel's list of measured curves: shows the parameters of the chosen curve.
int SelectMeasuredIVParameters(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The measured I-V parameters of `record` (none allowed) on the I-V panel.
void VisibilityMeasuredIVParameters(const Measurement* record);

// Clearing all results: every measurement unplotted and unchecked, the I-V panel's list of
// measured curves emptied and its parameters hidden.
void ClearMeasurementDisplay();
