// The rules of the action panel: the working-point controls, the sweep ranges with their point
// counts, the MIS mode and the arrow steps of logarithmic inputs.
#pragma once

#include "app/action_buttons_panel.h"  // IsMISModeAllowed, DimUnDimActionButtons
#include "model/capacities.h"

// Side switch of the action panel or of the cell panel: stores the side in `wp`, mirrors it on
// both panels, sets the side of the illumination, relabels the contacts and places the front
// reflection at the front. Returns 0.
int SideIllumination(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Dark switch, cut-off switch and cut-off wavelengths of either working-point panel: copies them
// into the working point, dims the light controls and loads the spectrum. The first event datum is
// the mode of the cut-off check (2: unordered); a negative second event datum -n runs the file
// check in mode n. Returns 0.
int DimCutoffWavelength(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Optical density and transmission of either working-point panel (T = 100 * 10^-OD): the changed
// one sets the other, the working point and the power after the filter.
int UpdateIllumination(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Callback of the sixteen range controls of the four sweeps: keeps step and number of points of
// the changed sweep consistent. Returns 0.
int UpdateNumberOfPoints(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The linear rule for one sweep (`changed`: 0 start, 1 stop, 2 increment, 3 points).
void ChangeNumberOfPointsLin(int panel, int start, int stop, int increment, int points, int changed);
// The logarithmic rule (`changed` 2: the points per decade). Frequencies of 0 or below keep the
// count and the points per decade, with a message.
void ChangeNumberOfPointsLog(int panel, int start, int stop, int perDecade, int points, int changed);

// The MIS C-V switch excludes the other four sweep requests and they exclude it.
int SetMISMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The arrow step of a value: the power of ten of its decade, a tenth of it when the value is
// below twice that power; 0.1 for a value of 0 or below.
double ArrowIncrement(double value);
// Commit: sets the arrow step of the control from its value. Returns 0.
int LogarithmicIncrement(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above to their names for the panel resource.
void RegisterActionPanelCallbacks();
